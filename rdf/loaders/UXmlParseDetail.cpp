#include "rdf/loaders/UXmlParseDetail.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "rdf/loaders/UXmlDocCache.h"
#include "text/UStringUtil.h"

namespace velmora::xml_detail {

namespace {

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

std::string_view Chars(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

namespace {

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

}  // namespace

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

void ThrowParseError(const std::string& fileName, xmlParserCtxt* ctxt, FirstError first) {
    if (!first.seen) {
        if (const xmlError* last = xmlCtxtGetLastError(ctxt)) {
            first.message = last->message ? Trim(last->message) : std::string();
            first.line = last->line;
            first.code = last->code;
        }
    }
    // Not even the start of an XML document (a text file, whose extension
    // reads as RDF/XML): the file is in no RDF syntax Velmora reads.
    if (first.code == XML_ERR_DOCUMENT_EMPTY) throw std::runtime_error("Not supported RDF format");
    if (first.message.empty()) first.message = "not a well-formed XML document";
    throw TXmlParseError(fileName, first.line, first.message);
}

}  // namespace velmora::xml_detail
