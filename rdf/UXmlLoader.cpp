/*
 * Loads RDF/XML into the triple table, a chunk of top-level elements at a time. LoadStructure
 * takes the parsed document from the shared cache, registers the root's namespaces, counts the
 * top-level elements and processes the first chunk. It then extrapolates the total row count from
 * that chunk. next_ walks the root's element siblings across calls, and HasMore compares the
 * processed count with the total. Each description gathers its properties into reused buffers,
 * merging repeated names, before AddProperty writes one row per name.
 */
#include "rdf/UXmlLoader.h"

#include <libxml/xmlmemory.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "rdf/UXmlDocCache.h"
#include "rdf/text/UStringUtil.h"

namespace velmora {

namespace {

// Descriptions with more distinct property names than this look names up
// through a hash index instead of a linear search.
constexpr std::size_t kLinearSearchLimit = 16;
// A property list that grew beyond this is released after its description.
constexpr std::size_t kKeptProperties = 64;

std::string_view Chars(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// prefix:name as written; an undeclared prefix is already part of the name.
void QualifiedName(const xmlNs* ns, const xmlChar* name, std::string& out) {
    out.clear();
    if (ns && ns->prefix) {
        out.append(Chars(ns->prefix));
        out.push_back(':');
    }
    out.append(Chars(name));
}

// Compares without building a string: prefix "rdf", name "about" and target "rdf:about" match
// because ':' sits right after the prefix and "about" remains. Without a namespace prefix the
// whole target is compared with the name.
bool QualifiedNameIs(const xmlNs* ns, const xmlChar* name, std::string_view target) {
    if (ns && ns->prefix) {
        std::string_view prefix = Chars(ns->prefix);
        if (target.size() <= prefix.size() || target.substr(0, prefix.size()) != prefix ||
            target[prefix.size()] != ':')
            return false;
        target.remove_prefix(prefix.size() + 1);
    }
    return Chars(name) == target;
}

xmlAttr* FindAttribute(const xmlNode* element, std::string_view qualifiedName) {
    for (xmlAttr* attr = element->properties; attr; attr = attr->next)
        if (QualifiedNameIs(attr->ns, attr->name, qualifiedName)) return attr;
    return nullptr;
}

// A single text child is read directly; otherwise libxml joins the children with entities
// substituted, and the result is freed with xmlFree.
void AttributeValue(const xmlAttr* attr, std::string& out) {
    const xmlNode* text = attr->children;
    if (text && !text->next && text->type == XML_TEXT_NODE) {
        out.assign(Chars(text->content));
        return;
    }
    std::unique_ptr<xmlChar, void (*)(xmlChar*)> value(
        xmlNodeListGetString(attr->doc, attr->children, 1), [](xmlChar* p) { xmlFree(p); });
    out.assign(Chars(value.get()));
}

// The element's own text (text and CDATA children, not the text of nested
// elements), without leading and trailing white space.
void OwnText(const xmlNode* element, std::string& out) {
    out.clear();
    for (const xmlNode* child = element->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            out.append(Chars(child->content));
    std::string_view trimmed = TrimView(out);
    // Copies only when trimming removed something, so untrimmed text keeps its buffer.
    if (trimmed.size() != out.size()) out = std::string(trimmed);
}

// Returns the node itself when it is an element; skips text, comment and other nodes.
xmlNode* FirstElement(xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are checked first, so strncasecmp never reads past the shorter view.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

TXmlLoader::TXmlLoader(std::string fileName) : TRdfLoader(std::move(fileName)) {}

TXmlLoader::~TXmlLoader() = default;

void TXmlLoader::LoadStructure() {
    descriptionsProcessed_ = 0;
    rowsAdded_ = 0;
    document_ = TXmlDocCache::GetDocument(fileName_);
    xmlNode* root = xmlDocGetRootElement(document_.get());
    topLevelElements_ = 0;
    next_ = nullptr;
    if (!root) return;
    RegisterNamespaces();
    // Counted up front so HasMore knows the total before any chunk is processed.
    for (xmlNode* e = FirstElement(root->children); e; e = FirstElement(e->next))
        ++topLevelElements_;
    next_ = FirstElement(root->children);
    ProcessElements(loadAll_ ? -1 : kChunkElements);
    // Example: 1000 top-level elements, with the first 200 descriptions giving 600 rows, estimate
    // 1000 / 200 * 600 = 3000; loading everything makes the estimate the actual count.
    estimatedTotal_ = descriptionsProcessed_ == 0
                          ? 0
                          : static_cast<int>(std::lround(static_cast<double>(topLevelElements_) /
                                                         descriptionsProcessed_ * rowsAdded_));
}

bool TXmlLoader::HasMore() {
    return descriptionsProcessed_ < topLevelElements_;
}

void TXmlLoader::LoadNextChunk() {
    // The table holds only the current chunk's rows.
    table_->Clear();
    if (!HasMore()) return;
    ProcessElements(kChunkElements);
}

void TXmlLoader::Restart() {
    descriptionsProcessed_ = 0;
    rowsAdded_ = 0;
    // Without a prior LoadStructure there is no document, so next_ stays null and the chunk adds
    // nothing.
    xmlNode* root = document_ ? xmlDocGetRootElement(document_.get()) : nullptr;
    next_ = root ? FirstElement(root->children) : nullptr;
    LoadNextChunk();
}

void TXmlLoader::ProcessElements(int limit) {
    for (int processed = 0; next_ && (limit < 0 || processed < limit); ++processed) {
        xmlNode* element = next_;
        // next_ moves on before processing, so the next call resumes after this element.
        next_ = FirstElement(element->next);
        ProcessDescription(element);
        ++descriptionsProcessed_;
    }
    table_->Flush();
}

void TXmlLoader::RegisterNamespaces() {
    xmlNode* root = xmlDocGetRootElement(document_.get());
    if (!root) return;
    // The default namespace has no prefix and is stored under "xmlns".
    for (const xmlNs* ns = root->nsDef; ns; ns = ns->next)
        prefixes_->Set(ns->prefix ? std::string(Chars(ns->prefix)) : std::string("xmlns"),
                       std::string(Chars(ns->href)));
    std::string name;
    std::string value;
    for (const xmlAttr* attr = root->properties; attr; attr = attr->next) {
        QualifiedName(attr->ns, attr->name, name);
        std::size_t pos = name.find("xmlns:");
        if (pos != std::string::npos) name.erase(pos, 6);
        AttributeValue(attr, value);
        prefixes_->Set(name, value);
    }
}

std::pair<std::string, std::string>* TXmlLoader::FindProperty(std::string_view name) {
    if (propertyIndex_.empty()) {
        for (std::size_t i = 0; i < propertyCount_; ++i)
            if (EqualsIgnoringCase(properties_[i].first, name)) return &properties_[i];
        return nullptr;
    }
    // Keys are lower-cased, so this lookup matches the same names as the case-insensitive linear
    // search.
    auto it = propertyIndex_.find(Lowered(name));
    return it == propertyIndex_.end() ? nullptr : &properties_[it->second];
}

void TXmlLoader::ProcessDescription(xmlNode* element) {
    // An element without attributes has no subject; it still counts as processed but adds no rows.
    if (!element->properties) return;
    const xmlAttr* subjectAttr = FindAttribute(element, "rdf:about");
    if (!subjectAttr) subjectAttr = FindAttribute(element, "rdf:ID");
    if (!subjectAttr) subjectAttr = element->properties;
    std::string subject;
    AttributeValue(subjectAttr, subject);

    propertyCount_ = 0;
    propertyIndex_.clear();
    std::string name;
    std::string value;
    for (xmlNode* child = FirstElement(element->children); child;
         child = FirstElement(child->next)) {
        QualifiedName(child->ns, child->name, name);
        OwnText(child, value);
        // Empty own text falls back to the first attribute's value, such as a resource reference.
        if (value.empty() && child->properties) AttributeValue(child->properties, value);
        // Repeats are appended even when empty: values "a", "", "b" give "a,,b". An empty first
        // value is never stored, though, so "" then "x" gives "x".
        if (auto* entry = FindProperty(name)) {
            entry->second.push_back(',');
            entry->second.append(value);
            continue;
        }
        if (value.empty()) continue;
        // Grows only when every slot is in use; otherwise the slot's string buffers are reused.
        if (propertyCount_ == properties_.size()) properties_.emplace_back();
        properties_[propertyCount_].first.assign(name);
        properties_[propertyCount_].second.assign(value);
        if (!propertyIndex_.empty()) {
            propertyIndex_.emplace(Lowered(name), propertyCount_);
        } else if (propertyCount_ + 1 > kLinearSearchLimit) {
            for (std::size_t i = 0; i <= propertyCount_; ++i)
                propertyIndex_.emplace(Lowered(properties_[i].first), i);
        }
        ++propertyCount_;
    }
    for (std::size_t i = 0; i < propertyCount_; ++i)
        AddProperty(subject, properties_[i].first, properties_[i].second);
    // Releases buffers grown by an unusually large description instead of keeping them for later
    // ones.
    if (properties_.size() > kKeptProperties) {
        properties_ = {};
        propertyIndex_ = {};
    }
}

void TXmlLoader::AddProperty(const std::string& subject, const std::string& name,
                             const std::string& value) {
    // The class list gets the raw value, while the predicate is expanded with the registered
    // prefixes.
    if (name == "rdf:type") classes_->Add(value);
    AddTriple(subject, ExpandPrefix(name), value, "", "");
    ++rowsAdded_;
}

}  // namespace velmora
