#pragma once
// What the RDF/XML parsers share inside rdf/loaders: the parse options, the
// white-space handler that keeps a literal's text, the first-error handler, the
// guard against external entities, and how a failed parse is reported. Not for
// other rooms.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <mutex>
#include <string>

namespace velmora::xml_detail {

// Internal entities are substituted (OWL files write IRIs as "&owl;Class");
// NOBLANKS drops the indentation between elements, which is most of the text
// nodes of an RDF/XML document (see KeepLiteralWhitespace for where it must
// not). BIG_LINES keeps line numbers past 65535 for the loader's warnings. No
// XML_PARSE_HUGE: its limits on depth, text node size and entity expansion are
// what stop hostile input.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS |
                              XML_PARSE_COMPACT | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING;

// Local files only: the parser is handed the file as a descriptor, so the entity
// loader is asked only for external entities and external DTDs, and refuses.
inline xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// The entity loader is process-wide in libxml2: installed for one parse only.
// Two threads saving and putting it back around their parses would race (one of
// them could end up parsing with the default loader), so parses take turns.
class NoExternalEntities {
public:
    NoExternalEntities() : lock_(Mutex()), saved_(xmlGetExternalEntityLoader()) {
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    }
    ~NoExternalEntities() { xmlSetExternalEntityLoader(saved_); }
    NoExternalEntities(const NoExternalEntities&) = delete;
    NoExternalEntities& operator=(const NoExternalEntities&) = delete;

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }

    std::lock_guard<std::mutex> lock_;
    xmlExternalEntityLoader saved_;
};

// The parser's handler for white space that NOBLANKS would drop (see the .cpp).
void KeepLiteralWhitespace(void* ctx, const xmlChar* chars, int length);

// The first error of a parse: later errors of a failed parse are often
// consequences. ctxt->_private points to it while KeepFirstError is the
// parser's structured error handler.
struct FirstError {
    bool seen = false;
    bool namespaceOnly = false;  // what was kept is a namespace error
    std::string message;
    int line = 0;
    int code = 0;
};
void KeepFirstError(void* data, xmlErrorPtr error);

// Whether the file holds nothing but white space, an XML declaration, comments
// and processing instructions.
bool HoldsNoElement(const std::string& fileName);

// The error of a parse that failed with `first` (the parser's last error when
// none was kept): "Not supported RDF format" for a file that is no XML at all,
// else TXmlParseError.
[[noreturn]] void ThrowParseError(const std::string& fileName, xmlParserCtxt* ctxt,
                                  FirstError first);

}  // namespace velmora::xml_detail
