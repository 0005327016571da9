#include "rdf/loaders/UXmlDocCache.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "rdf/files/UFileVersionCache.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

struct XmlDocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserCtxtFreer {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Local files only: the parser is handed the file as a descriptor, so the entity
// loader is asked only for external entities and external DTDs, and refuses.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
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

class FileDescriptor {
public:
    explicit FileDescriptor(const std::string& fileName)
        : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(),
                                    "Cannot open file \"" + fileName + "\"");
    }
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Internal entities are substituted (OWL files write IRIs as "&owl;Class");
// NOBLANKS drops the indentation between elements, which is most of the text
// nodes of an RDF/XML document (see KeepLiteralWhitespace for where it must
// not). BIG_LINES keeps line numbers past 65535 for the loader's warnings. No
// XML_PARSE_HUGE: its limits on depth, text node size and entity expansion are
// what stop hostile input.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS |
                              XML_PARSE_COMPACT | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING;

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

std::string_view Chars(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// rdf:parseType="Literal" (or any value but Resource and Collection): the
// element's content is an XML literal, white space between its elements included.
bool HoldsXmlLiteral(const xmlNode* element) {
    for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
        std::string_view name = Chars(attr->name);
        bool parseType = attr->ns ? name == "parseType" && Chars(attr->ns->href) == kRdfNamespace
                                  : name == "parseType" || name == "rdf:parseType";
        if (!parseType) continue;
        const xmlNode* text = attr->children;
        std::string_view value = text && text->type == XML_TEXT_NODE ? Chars(text->content) : "";
        return value != "Resource" && value != "Collection";
    }
    return false;
}

// The parser's handler for white space that NOBLANKS would drop. Only what
// stands next to an element (indentation) goes: white space next to CDATA,
// comments and processing instructions is part of a literal's text, and inside
// an XML literal all of it is.
void KeepLiteralWhitespace(void* ctx, const xmlChar* chars, int length) {
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    const xmlNode* parent = ctxt->node;
    if (!parent) return;
    const xmlChar* next = ctxt->input ? ctxt->input->cur : nullptr;
    bool beforeElement =
        next && next[0] == '<' && next[1] != '/' && next[1] != '!' && next[1] != '?';
    bool afterElement = parent->last && parent->last->type == XML_ELEMENT_NODE;
    bool keep = !beforeElement && !afterElement;
    for (const xmlNode* node = parent; !keep && node && node->type == XML_ELEMENT_NODE;
         node = node->parent)
        keep = HoldsXmlLiteral(node);
    if (keep) xmlSAX2Characters(ctx, chars, length);
}

// Whether the file holds nothing but white space, an XML declaration, comments
// and processing instructions: a document without a document element, which
// loads nothing rather than failing. Only asked after the parser found no start
// tag, so it never reads far into a real document.
bool HoldsNoElement(const std::string& fileName) {
    constexpr std::size_t kLimit = 1 << 20;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rbe"));
    if (!file) return false;
    std::string bytes(kLimit + 1, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (bytes.size() > kLimit) return false;
    std::string_view text = bytes;
    if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    while (true) {
        text = TrimView(text);
        std::string_view end;
        if (StartsWith(text, "<?"))
            end = "?>";
        else if (StartsWith(text, "<!--"))
            end = "-->";
        else
            break;
        std::size_t pos = text.find(end, 2);
        if (pos == std::string_view::npos) return false;
        text.remove_prefix(pos + end.size());
    }
    return text.empty();
}

// The first error of a parse: later errors of a failed parse are often
// consequences ("Extra content at the end of the document" after a text node
// that was too large). Namespace errors leave the document well-formed; they
// count only when nothing else was reported.
struct FirstError {
    bool seen = false;
    bool namespaceOnly = false;  // what was kept is a namespace error
    std::string message;
    int line = 0;
    int code = 0;
};

void KeepFirstError(void* data, xmlErrorPtr error) {
    auto* ctxt = static_cast<xmlParserCtxt*>(data);
    auto* first = ctxt ? static_cast<FirstError*>(ctxt->_private) : nullptr;
    if (!first || !error || error->level < XML_ERR_ERROR) return;
    bool namespaceError = error->domain == XML_FROM_NAMESPACE;
    if (first->seen && (namespaceError || !first->namespaceOnly)) return;
    first->seen = true;
    first->namespaceOnly = namespaceError;
    first->message = error->message ? Trim(error->message) : std::string();
    first->line = error->line;
    first->code = error->code;
}

std::shared_ptr<xmlDoc> ParseFile(const std::string& fileName) {
    // xmlInitParser itself is not safe to race on its first call.
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    FileDescriptor fd(fileName);
    std::unique_ptr<xmlParserCtxt, XmlParserCtxtFreer> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw std::bad_alloc();
    // Errors go to this handler instead of standard error; XML_PARSE_NOERROR
    // alone does not silence all of them.
    FirstError first;
    ctxt->_private = &first;
    ctxt->sax->serror = KeepFirstError;
    // What xmlCtxtReadFd does, but with the white-space handler installed after
    // the options (which would replace it).
    xmlCtxtUseOptions(ctxt.get(), kParseOptions);
    ctxt->sax->ignorableWhitespace = KeepLiteralWhitespace;
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateFd(fd.Get(), XML_CHAR_ENCODING_NONE);
    if (!buffer) throw std::bad_alloc();
    buffer->closecallback = nullptr;  // the descriptor closes itself
    xmlParserInputPtr stream = xmlNewIOInputStream(ctxt.get(), buffer, XML_CHAR_ENCODING_NONE);
    if (!stream) {
        xmlFreeParserInputBuffer(buffer);
        throw std::bad_alloc();
    }
    stream->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST fileName.c_str()));
    inputPush(ctxt.get(), stream);
    std::unique_ptr<xmlDoc, XmlDocFreer> doc;
    {
        NoExternalEntities guard;
        xmlParseDocument(ctxt.get());
        doc.reset(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    if (doc && ctxt->wellFormed) return std::shared_ptr<xmlDoc>(std::move(doc));
    doc.reset();

    if (!first.seen) {
        if (const xmlError* last = xmlCtxtGetLastError(ctxt.get())) {
            first.message = last->message ? Trim(last->message) : std::string();
            first.line = last->line;
            first.code = last->code;
        }
    }
    if (first.code == XML_ERR_DOCUMENT_EMPTY && HoldsNoElement(fileName)) {
        doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        if (!doc) throw std::bad_alloc();
        return std::shared_ptr<xmlDoc>(std::move(doc));
    }
    // Not even the start of an XML document (a text file, whose extension
    // reads as RDF/XML): the file is in no RDF syntax Velmora reads.
    if (first.code == XML_ERR_DOCUMENT_EMPTY) throw std::runtime_error("Not supported RDF format");
    if (first.message.empty()) first.message = "not a well-formed XML document";
    throw TXmlParseError(fileName, first.line, first.message);
}

TFileVersionCache<xmlDoc>& Cache() {
    static TFileVersionCache<xmlDoc> cache(TXmlDocCache::kMaxEntries);
    return cache;
}

}  // namespace

TXmlParseError::TXmlParseError(const std::string& fileName, int line,
                               const std::string& parserMessage)
    : std::runtime_error("File \"" + fileName + "\", line " + std::to_string(line) + ": " +
                         parserMessage),
      fileName_(fileName),
      line_(line) {}

std::shared_ptr<xmlDoc> TXmlDocCache::GetDocument(const std::string& fileName) {
    return Cache().Get(fileName, ParseFile);
}

std::size_t TXmlDocCache::Size() {
    return Cache().Size();
}

bool TXmlDocCache::Contains(const std::string& fileName) {
    return Cache().Contains(fileName);
}

void TXmlDocCache::Clear() {
    Cache().Clear();
}

}  // namespace velmora
