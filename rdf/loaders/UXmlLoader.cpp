/*
 * Turns an RDF/XML document into rows of subject, predicate, object and datatype, one chunk of
 * top-level descriptions at a time. Files smaller than StreamFromBytes come parsed from
 * TXmlDocCache and are walked as a tree through next_; larger files go through TXmlStream, whose
 * callbacks enter the root and hand each description to ProcessDescription. Each description
 * passes StartNode (subject, scope, checks) and then ProcessNode, which calls ProcessProperty for
 * each property element; nested descriptions wait in pending_ until their holder is done. Values
 * of one property name and datatype on a subject are joined with commas in properties_, while type
 * statements, reification and object-attribute rows stay separate. LoadStructure must run before
 * HasMore, LoadNextChunk or Restart.
 */
#include "rdf/loaders/UXmlLoader.h"

#include <fmt/format.h>
#include <libxml/c14n.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlmemory.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "rdf/loaders/UXmlDocCache.h"
#include "rdf/loaders/UXmlStream.h"
#include "rdf/triples/URdfUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// Namespace IRIs are compared as exact strings against ns->href; RDF terms are built by appending
// a local name, so kRdfType is the namespace followed by "type".
constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
const std::string kRdfType = std::string(kRdfNamespace) + "type";
const std::string kRdfNil = std::string(kRdfNamespace) + "nil";
const std::string kXmlLiteral = std::string(kRdfNamespace) + "XMLLiteral";

// Descriptions with more distinct property names than this look names up
// through a hash index instead of a linear search.
constexpr std::size_t kLinearSearchLimit = 16;
// A property list that grew beyond this is released after its description.
constexpr std::size_t kKeptProperties = 64;

// A null libxml2 string gives an empty view, so absent prefixes, hrefs and contents compare and
// append without null checks.
std::string_view Chars(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// prefix:name as written; an undeclared prefix is already part of the name.
std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
    // For prefix "foaf" and name "name" this gives "foaf:name"; a default namespace has no prefix
    // and gives just "name".
    std::string out;
    if (ns && ns->prefix) {
        out.append(Chars(ns->prefix));
        out.push_back(':');
    }
    out.append(Chars(name));
    return out;
}

// The local name of an element or attribute of the RDF namespace, else empty.
// A document that forgot to declare the rdf prefix still means it.
std::string_view RdfLocalName(const xmlNs* ns, const xmlChar* name) {
    std::string_view text = Chars(name);
    // With a namespace only the href decides: any prefix bound to the RDF namespace counts, and
    // "rdf:x" under another namespace does not. Without one, "rdf:about" gives "about" and "about"
    // gives empty.
    if (ns) return Chars(ns->href) == kRdfNamespace ? text : std::string_view();
    return text.substr(0, 4) == "rdf:" ? text.substr(4) : std::string_view();
}

bool StartsWithXml(std::string_view name) {
    // Case-insensitive, so "xmlns", "XML" and "xmlFoo" all match; names shorter than three
    // characters never do.
    return name.size() >= 3 && strncasecmp(name.data(), "xml", 3) == 0;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Names the grammar keeps for its own syntax or has removed.
bool ForbiddenNodeName(std::string_view rdfLocal) {
    // An empty local name is an ordinary name and never forbidden; rdf:li is refused here but
    // allowed as a property, and rdf:Description the other way round.
    return !rdfLocal.empty() &&
           OneOf(rdfLocal, {"RDF", "ID", "about", "parseType", "resource", "nodeID", "datatype",
                            "li", "aboutEach", "aboutEachPrefix", "bagID"});
}

bool ForbiddenPropertyName(std::string_view rdfLocal) {
    return !rdfLocal.empty() &&
           OneOf(rdfLocal, {"RDF", "ID", "about", "parseType", "resource", "nodeID", "datatype",
                            "Description", "aboutEach", "aboutEachPrefix", "bagID"});
}

// A value made of one text node is copied directly; otherwise xmlNodeListGetString joins the
// children with entities substituted, and a null result leaves out empty.
void AttributeValue(const xmlAttr* attr, std::string& out) {
    const xmlNode* text = attr->children;
    if (text && !text->next && text->type == XML_TEXT_NODE) {
        out.assign(Chars(text->content));
        return;
    }
    // The returned string belongs to the caller; the deleter hands it back to xmlFree when out has
    // been assigned.
    std::unique_ptr<xmlChar, void (*)(xmlChar*)> value(
        xmlNodeListGetString(attr->doc, attr->children, 1), [](xmlChar* p) { xmlFree(p); });
    out.assign(Chars(value.get()));
}

std::string AttributeValue(const xmlAttr* attr) {
    std::string out;
    AttributeValue(attr, out);
    return out;
}

// Only the four characters XML counts as white space, unlike isspace, which also takes form feed
// and vertical tab.
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// An empty string counts as blank.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsXmlSpace);
}

bool IsText(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The element's text (text and CDATA children) exactly as written: white
// space around it belongs to the literal.
void OwnText(const xmlNode* element, std::string& out) {
    // Only direct children are read: text inside child elements, comments and processing
    // instructions are left out.
    out.clear();
    for (const xmlNode* child = element->children; child; child = child->next)
        if (IsText(child)) out.append(Chars(child->content));
}

xmlNode* FirstElement(xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size check comes first, so strncasecmp never reads past the shorter string; "Foo" and
    // "foo" are equal.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool ValidName(const std::string& name) {
    // A result of 0 means valid; "a1" passes, "1a", "a:b" and an empty string do not.
    return xmlValidateNCName(BAD_CAST name.c_str(), 0) == 0;
}

// What a property element holds besides attributes.
struct TContent {
    // Counts element children; firstElement keeps the first of them.
    int elements = 0;
    xmlNode* firstElement = nullptr;
    bool text = false;      // any text, white space included
    // Starts true, so an element without any text reports blank text.
    bool blankText = true;  // all of that text is white space
};

TContent ContentOf(xmlNode* element) {
    TContent c;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            // The post-increment compares the old count, so only the first element child is
            // recorded.
            if (c.elements++ == 0) c.firstElement = child;
        } else if (IsText(child)) {
            c.text = true;
            c.blankText = c.blankText && IsBlank(Chars(child->content));
        }
    }
    return c;
}

// The content of an XML literal is every node below its property element:
// neither the element itself nor its attributes and namespace declarations.
int VisibleInLiteral(void* root, xmlNodePtr node, xmlNodePtr parent) {
    // Visibility callback for xmlC14NExecute: the copied property element is hidden, as are the
    // attributes and namespace declarations whose parent is that element; every node below it is
    // shown.
    if (node == static_cast<xmlNodePtr>(root)) return 0;
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_NAMESPACE_DECL) return parent != root;
    return 1;
}

// Deleters that let unique_ptr free a libxml2 document and close an output buffer on every return
// and throw.
struct DocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct OutputCloser {
    void operator()(xmlOutputBuffer* out) const { xmlOutputBufferClose(out); }
};

// The exclusive canonical XML (with comments) of the element's content, as
// RDF/XML defines the value of an XML literal. The element is copied into a
// document of its own first: canonicalization walks a whole document.
bool XmlLiteral(const xmlNode* element, std::string& out) {
    std::unique_ptr<xmlDoc, DocFreer> doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!doc) throw std::bad_alloc();
    // A recursive copy of the element with its attributes and children; the copy is owned by doc
    // and freed with it.
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), doc.get(), 1);
    if (!copy) throw std::bad_alloc();
    xmlDocSetRootElement(doc.get(), copy);
    // No encoder is given, so the buffer collects the canonical output as UTF-8.
    std::unique_ptr<xmlOutputBuffer, OutputCloser> buffer(xmlAllocOutputBuffer(nullptr));
    if (!buffer) throw std::bad_alloc();
    // Exclusive canonicalization 1.0 without an inclusive prefix list, comments kept; a negative
    // result lets the caller skip the property.
    if (xmlC14NExecute(doc.get(), VisibleInLiteral, copy, XML_C14N_EXCLUSIVE_1_0, nullptr, 1,
                       buffer.get()) < 0)
        return false;
    // Content and size come from the buffer before the deleter closes it; the size bounds the
    // copy.
    out.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer.get())),
               xmlOutputBufferGetSize(buffer.get()));
    return true;
}

// How KindOf files each attribute; TAttributes keeps one slot per kind, a list for Property.
enum class TAttrKind {
    Ignored,
    Id,
    About,
    NodeId,
    Resource,
    Datatype,
    ParseType,
    Property,
    OldTerm,   // rdf:aboutEach, rdf:aboutEachPrefix, rdf:bagID
    Forbidden  // rdf:RDF, rdf:Description, rdf:li
};

// Examples: "dc:title" under a declared prefix is a Property; unqualified "about" is About;
// "rdf:li" is Forbidden; "xml:lang" and "xmlns:x" are Ignored; an undeclared "foo:bar" is a
// Property. Unqualified "type" ends as a Property, and IsTypeAttribute later turns it into a type
// statement.
TAttrKind KindOf(const xmlAttr* attr) {
    std::string_view local;
    if (attr->ns) {
        // The xml namespace and any prefix starting with "xml" are XML's own and never become
        // properties.
        if (Chars(attr->ns->href) == kXmlNamespace || StartsWithXml(Chars(attr->ns->prefix)))
            return TAttrKind::Ignored;
        if (Chars(attr->ns->href) != kRdfNamespace) return TAttrKind::Property;
        local = Chars(attr->name);
    } else {
        local = RdfLocalName(nullptr, attr->name);
        if (local.empty()) {
            std::string_view name = Chars(attr->name);
            if (StartsWithXml(name)) return TAttrKind::Ignored;
            // Early RDF/XML wrote these without a namespace; the grammar still
            // reads them as the RDF names.
            if (!OneOf(name, {"about", "ID", "resource", "parseType", "type"}))
                return TAttrKind::Property;
            local = name;
        }
    }
    // Every other RDF local name, "type" and "value" included, falls through to Property.
    if (local == "ID") return TAttrKind::Id;
    if (local == "about") return TAttrKind::About;
    if (local == "nodeID") return TAttrKind::NodeId;
    if (local == "resource") return TAttrKind::Resource;
    if (local == "datatype") return TAttrKind::Datatype;
    if (local == "parseType") return TAttrKind::ParseType;
    if (OneOf(local, {"aboutEach", "aboutEachPrefix", "bagID"})) return TAttrKind::OldTerm;
    if (OneOf(local, {"RDF", "Description", "li"})) return TAttrKind::Forbidden;
    return TAttrKind::Property;
}

// Takes the element's xml:lang and xml:base into a copy of the scope of its
// parent: a language replaces the one in scope ("" none), a base is resolved
// against the one in scope.
void EnterScope(const xmlNode* element, const std::string& parentBase, std::string& lang,
                std::string& base) {
    // Only attributes whose href is the xml namespace count. The caller passes copies already
    // holding the parent's values, so an element without xml:lang or xml:base keeps them; xml:base
    // is resolved against parentBase, not against base.
    for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
        if (!attr->ns || Chars(attr->ns->href) != kXmlNamespace) continue;
        if (Chars(attr->name) == "lang") lang = AttributeValue(attr);
        if (Chars(attr->name) == "base") base = ResolveIri(parentBase, AttributeValue(attr));
    }
}

bool IsTypeAttribute(const xmlAttr* attr) {
    // True for unqualified "type", for an attribute named "type" in the RDF namespace and for an
    // undeclared "rdf:type".
    if (!attr->ns && Chars(attr->name) == "type") return true;
    return RdfLocalName(attr->ns, attr->name) == "type";
}

}  // namespace

// The attributes of one element by their part in the grammar.
struct TXmlLoader::TAttributes {
    // Pointers into the element's attribute list, valid while its document lives. A later
    // attribute of the same kind replaces an earlier one, so with both rdf:about and unqualified
    // about the last one counts; oldTerm and forbidden keep the first, for the message.
    const xmlAttr* id = nullptr;
    const xmlAttr* about = nullptr;
    const xmlAttr* nodeId = nullptr;
    const xmlAttr* resource = nullptr;
    const xmlAttr* datatype = nullptr;
    const xmlAttr* parseType = nullptr;
    const xmlAttr* oldTerm = nullptr;
    const xmlAttr* forbidden = nullptr;
    std::vector<const xmlAttr*> properties;
    // Set only by attributes of the xml namespace, not by other Ignored names such as "xmlfoo", so
    // that EnterScope runs only when it can change something.
    bool scoped = false;  // xml:base or xml:lang

    explicit TAttributes(const xmlNode* element) {
        for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
            switch (KindOf(attr)) {
                case TAttrKind::Ignored:
                    scoped = scoped || (attr->ns && Chars(attr->ns->href) == kXmlNamespace);
                    break;
                case TAttrKind::Id:
                    id = attr;
                    break;
                case TAttrKind::About:
                    about = attr;
                    break;
                case TAttrKind::NodeId:
                    nodeId = attr;
                    break;
                case TAttrKind::Resource:
                    resource = attr;
                    break;
                case TAttrKind::Datatype:
                    datatype = attr;
                    break;
                case TAttrKind::ParseType:
                    parseType = attr;
                    break;
                case TAttrKind::Property:
                    properties.push_back(attr);
                    break;
                case TAttrKind::OldTerm:
                    if (!oldTerm) oldTerm = attr;
                    break;
                case TAttrKind::Forbidden:
                    if (!forbidden) forbidden = attr;
                    break;
            }
        }
    }
};

namespace {

// The attribute's name as written in the document, for messages and prefix registration.
std::string AttributeName(const xmlAttr* attr) {
    return QualifiedName(attr->ns, attr->name);
}

}  // namespace

TXmlLoader::TXmlLoader(std::string fileName) : TRdfLoader(std::move(fileName)) {}

TXmlLoader::~TXmlLoader() = default;

// Counters, the set of rdf:ID IRIs and the walk position go back to the start; with no document
// (the stream path) next_ becomes null.
void TXmlLoader::ResetDocumentState() {
    descriptionsProcessed_ = 0;
    rowsAdded_ = 0;
    blankNodes_ = 0;
    ids_.clear();
    next_ = FirstTopLevel();
}

xmlNode* TXmlLoader::FirstTopLevel() const {
    // A document without a document element has no top-level descriptions.
    xmlNode* root = document_ ? xmlDocGetRootElement(document_.get()) : nullptr;
    if (!root) return nullptr;
    std::string_view rdfLocal = RdfLocalName(root->ns, root->name);
    // Any other document element is a description of its own, but for one
    // without a namespace: no RDF/XML name, only a wrapper around descriptions.
    bool wrapper = rdfLocal == "RDF" || (rdfLocal.empty() && !root->ns);
    // Examples: for <rdf:RDF> or an un-namespaced <data> the walk starts at the first element
    // child; a <foaf:Person> root is itself the first and only top-level description.
    return wrapper ? FirstElement(root->children) : root;
}

void TXmlLoader::LoadStructure() {
    names_.clear();
    topLevelElements_ = 0;
    rootScope_ = TScope();
    std::error_code ec;
    // A size that cannot be read sends the file down the tree path, where GetDocument reports the
    // failure.
    std::uintmax_t size = std::filesystem::file_size(fileName_, ec);
    // Large files are streamed and the cached document is dropped; the tree path below resets the
    // stream instead, so only one of document_ and stream_ is set.
    if (!ec && size >= StreamFromBytes) {
        document_.reset();
        ResetDocumentState();
        OpenStream();
        // A limit of -1 reads the whole file; loadAll_ selects it.
        stream_->Read(loadAll_ ? -1 : kChunkElements);
        table_->Flush();
        // The share of the file read so far stands for the share of its rows.
        double read = static_cast<double>(std::max<std::uint64_t>(stream_->BytesRead(), 1));
        estimatedTotal_ = static_cast<int>(
            std::lround(static_cast<double>(rowsAdded_) *
                        std::max(1.0, static_cast<double>(stream_->FileSize()) / read)));
        return;
    }
    stream_.reset();
    // Throws on a file that cannot be opened or parsed; the shared pointer keeps the document
    // alive after the cache lets it go.
    document_ = TXmlDocCache::GetDocument(fileName_);
    ResetDocumentState();
    xmlNode* root = xmlDocGetRootElement(document_.get());
    // A document without a document element leaves every count at zero, so HasMore is false and
    // the estimate stays at its reset value.
    if (!root) return;
    // Prefixes and the root's xml:lang and xml:base must be in place before any description is
    // processed.
    EnterRoot(root);
    // Counts the top-level descriptions once, for HasMore and the estimate.
    for (xmlNode* e = next_; e; e = FirstElement(e->next)) ++topLevelElements_;
    ProcessElements(loadAll_ ? -1 : kChunkElements);
    // Example: 1000 top-level descriptions of which 50 gave 400 rows estimate 8000; nothing
    // processed gives 0.
    estimatedTotal_ = descriptionsProcessed_ == 0
                          ? 0
                          : static_cast<int>(std::lround(static_cast<double>(topLevelElements_) /
                                                         descriptionsProcessed_ * rowsAdded_));
}

// Only a wrapper root gives its xml:lang and xml:base to rootScope_; a root that is itself a
// description takes them in StartNode. The parent base passed is empty.
bool TXmlLoader::EnterRoot(xmlNode* root) {
    RegisterNamespaces(root);
    std::string_view rdfLocal = RdfLocalName(root->ns, root->name);
    bool wrapper = rdfLocal == "RDF" || (rdfLocal.empty() && !root->ns);
    if (wrapper) EnterScope(root, "", rootScope_.lang, rootScope_.base);
    return wrapper;
}

void TXmlLoader::OpenStream() {
    // A namespace a description declares for itself goes with it: names
    // worked out under it may not be looked up by its address again.
    stream_ = std::make_unique<TXmlStream>(
        fileName_, [this](xmlNode* root) { return EnterRoot(root); },
        [this](xmlNode* element, bool namespaces) {
            // Processes and counts one description handed over by the stream.
            ProcessDescription(element);
            ++descriptionsProcessed_;
            if (namespaces) names_.clear();
        });
}

// The stream decides for itself when it is done; the tree path compares processed descriptions
// with the count from LoadStructure.
bool TXmlLoader::HasMore() {
    if (stream_) return !stream_->Finished();
    return descriptionsProcessed_ < topLevelElements_;
}

void TXmlLoader::LoadNextChunk() {
    // The table is cleared first, so it holds only the rows of the chunk being loaded, and holds
    // nothing once all is read.
    table_->Clear();
    if (!HasMore()) return;
    if (stream_) {
        stream_->Read(kChunkElements);
        table_->Flush();
        return;
    }
    ProcessElements(kChunkElements);
}

// The stream path needs a new stream read from the start, with names and root scope cleared for
// its root to be entered again; the tree path keeps document_ and names_, whose pointers still
// belong to that document.
void TXmlLoader::Restart() {
    ResetDocumentState();
    if (stream_) {
        names_.clear();
        rootScope_ = TScope();
        OpenStream();
    }
    LoadNextChunk();
}

void TXmlLoader::ProcessElements(int limit) {
    // A negative limit processes every remaining description.
    for (int processed = 0; next_ && (limit < 0 || processed < limit); ++processed) {
        xmlNode* element = next_;
        // next_ moves on before the description is processed, so the walk does not depend on what
        // processing does.
        next_ = FirstElement(element->next);
        ProcessDescription(element);
        ++descriptionsProcessed_;
    }
    // The table is flushed once per chunk, not once per description.
    table_->Flush();
}

// Without a document (the stream path) nothing is registered here.
void TXmlLoader::RegisterNamespaces() {
    if (xmlNode* root = document_ ? xmlDocGetRootElement(document_.get()) : nullptr)
        RegisterNamespaces(root);
}

void TXmlLoader::RegisterNamespaces(const xmlNode* root) {
    for (const xmlNs* ns = root->nsDef; ns; ns = ns->next)
        prefixes_->Set(ns->prefix ? std::string(Chars(ns->prefix)) : std::string("xmlns"),
                       std::string(Chars(ns->href)));
    std::string value;
    // Each attribute of the root is also registered under its qualified name with the first
    // "xmlns:" removed, with its value; the value string is reused across attributes.
    for (const xmlAttr* attr = root->properties; attr; attr = attr->next) {
        std::string name = AttributeName(attr);
        std::size_t pos = name.find("xmlns:");
        if (pos != std::string::npos) name.erase(pos, 6);
        AttributeValue(attr, value);
        prefixes_->Set(name, value);
    }
}

void TXmlLoader::ProcessDescription(xmlNode* element) {
    // pending_ holds only the nested descriptions of this one; a failed StartNode leaves nothing
    // queued.
    pending_.clear();
    TNode node;
    if (!StartNode(element, rootScope_, node)) return;
    ProcessNode(node);
    // Nested descriptions queue up while their holders are processed; an
    // index, not an iterator: the queue grows as it is walked.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // Moved out by value: ProcessNode may push onto pending_ and reallocate it, which would
        // leave a reference into the vector dangling.
        TNode nested = std::move(pending_[i]);
        ProcessNode(nested);
    }
    pending_.clear();
}

bool TXmlLoader::StartNode(xmlNode* element, const TScope& parent, TNode& node) {
    node.element = element;
    node.propertiesOnly = false;
    // The node starts with its parent's scope; EnterScope changes only this copy.
    node.scope = parent;
    std::string_view rdfLocal = RdfLocalName(element->ns, element->name);
    // A forbidden element name skips the whole description, properties and nested descriptions
    // included.
    if (ForbiddenNodeName(rdfLocal)) {
        Skip(element, fmt::format("{} is not allowed as a description",
                                  QualifiedName(element->ns, element->name)));
        return false;
    }
    TAttributes attrs(element);
    // The element's own xml:base is taken first, so rdf:ID and rdf:about below resolve against it.
    if (attrs.scoped) EnterScope(element, parent.base, node.scope.lang, node.scope.base);
    if (attrs.oldTerm) {
        Skip(element, fmt::format("{} is no longer part of RDF/XML", AttributeName(attrs.oldTerm)));
        return false;
    }
    // Each pointer counts 1 when set; two or more of the three skip the description.
    if ((attrs.id != nullptr) + (attrs.about != nullptr) + (attrs.nodeId != nullptr) > 1) {
        Skip(element, "a description takes only one of rdf:about, rdf:ID and rdf:nodeID");
        return false;
    }
    if (attrs.id) {
        node.subject = IdIri(attrs.id, node.scope, element);
        // IdIri has reported an invalid or repeated rdf:ID when it returns empty, so the
        // description is skipped without another message.
        return !node.subject.empty();
    }
    if (attrs.nodeId) {
        std::string label = AttributeValue(attrs.nodeId);
        if (!ValidName(label)) {
            Skip(element, fmt::format("rdf:nodeID \"{}\" is not a valid name", label));
            return false;
        }
        // A document label becomes "_:label", so one label in several descriptions names the same
        // blank node.
        node.subject = "_:" + label;
        return true;
    }
    // rdf:about resolved against the base in scope, else a new blank node.
    node.subject = attrs.about ? Iri(AttributeValue(attrs.about), node.scope) : NewBlank();
    return true;
}

void TXmlLoader::ProcessNode(TNode& node) {
    // Per-subject state; properties_ itself is kept so its strings can be reused.
    propertyCount_ = 0;
    propertyIndex_.clear();
    extraRows_.clear();
    xmlNode* element = node.element;
    // A parseType="Resource" node is the property element itself: its attributes belong to the
    // property and give no statements about the blank node.
    if (!node.propertiesOnly) {
        std::string_view rdfLocal = RdfLocalName(element->ns, element->name);
        // A typed node such as <foaf:Person> gives rdf:type with the expanded element name, kept
        // separate rather than joined; rdf:Description and an un-namespaced name without an "rdf:"
        // prefix give no type.
        if (rdfLocal != "Description" && (element->ns || !rdfLocal.empty())) {
            AddSeparate("", kRdfType, NameOf(element->ns, element->name).predicate, "", true);
        }
        TAttributes attrs(element);
        // Each attribute not allowed on a description is reported, but the description itself is
        // still processed.
        for (const xmlAttr* attr :
             {attrs.forbidden, attrs.resource, attrs.datatype, attrs.parseType})
            if (attr)
                Skip(element, fmt::format("the attribute {} is not allowed on a description",
                                          AttributeName(attr)));
        // Property attributes take the language in scope and join with same-named values of the
        // element's property elements.
        for (const xmlAttr* attr : attrs.properties) {
            const TName& name = NameOf(attr->ns, attr->name);
            AttributeValue(attr, text_);
            // An rdf:type attribute (or the unqualified "type" of early RDF/XML)
            // is a type statement like a typed node's.
            if (IsTypeAttribute(attr))
                AddSeparate(name.qualified, kRdfType, Iri(text_, node.scope), "", true);
            else
                AddValue(name.qualified, name.predicate, text_, node.scope.lang, false);
        }
    }
    // Only rdf:li elements advance the count, so the first rdf:li is rdf:_1 even after other
    // properties; it is local to this one description.
    int liCount = 0;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            ProcessProperty(child, node, liCount);
        else if (IsText(child) && !IsBlank(Chars(child->content)))
            Warn(xmlGetLineNo(child), "text outside a property element was ignored");
    }
    // Rows are added only after all children, so joined values are complete; the subject's own
    // properties come before reification and object-attribute rows.
    for (std::size_t i = 0; i < propertyCount_; ++i) {
        const TProperty& p = properties_[i];
        AddProperty(node.subject, p.predicate, p.value, p.datatype, p.isType);
    }
    for (const TRow& row : extraRows_)
        AddProperty(row.subject, row.predicate, row.object, row.datatype, row.isType);
    // A description with many properties does not keep its storage for every later description.
    if (properties_.size() > kKeptProperties) {
        properties_ = {};
        propertyIndex_ = {};
    }
}

void TXmlLoader::ProcessProperty(xmlNode* element, const TNode& node, int& liCount) {
    std::string_view rdfLocal = RdfLocalName(element->ns, element->name);
    const TName& cached = NameOf(element->ns, element->name);
    // A forbidden property name skips only this property; its siblings are still read.
    if (ForbiddenPropertyName(rdfLocal)) {
        Skip(element, fmt::format("{} is not allowed as a property", cached.qualified));
        return;
    }
    std::string_view name = cached.qualified;
    std::string_view predicate = cached.predicate;
    // rdf:li is rdf:_1, rdf:_2, ... in the order of its description's members.
    std::string memberName;
    std::string memberPredicate;
    // Example: the third rdf:li with qualified name "rdf:li" becomes "rdf:_3" by dropping the last
    // two characters, expanded against the element's namespace.
    if (rdfLocal == "li") {
        std::string member = fmt::format("_{}", ++liCount);
        memberName = cached.qualified.substr(0, cached.qualified.size() - 2) + member;
        memberPredicate = Expanded(element->ns, member, memberName);
        name = memberName;
        predicate = memberPredicate;
    }
    // Values of rdf:type stay separate and are recorded as classes.
    const bool isType = rdfLocal == "type";
    TAttributes attrs(element);
    // The element gets a scope of its own only when it carries xml:lang or xml:base; otherwise it
    // shares the description's.
    TScope own;
    const TScope* scope = &node.scope;
    if (attrs.scoped) {
        own = node.scope;
        EnterScope(element, node.scope.base, own.lang, own.base);
        scope = &own;
    }
    // rdf:about, removed terms and forbidden attributes skip the property; only the first one
    // found is reported.
    for (const xmlAttr* attr : {attrs.forbidden, attrs.about, attrs.oldTerm}) {
        if (!attr) continue;
        Skip(element, fmt::format("the attribute {} is not allowed on the property {}",
                                  AttributeName(attr), name));
        return;
    }
    // Includes rdf:datatype, unlike objectNode below: no parse type and no nested description
    // allows any of them.
    const bool objectAttributes =
        attrs.resource || attrs.nodeId || attrs.datatype || !attrs.properties.empty();
    if (attrs.parseType) {
        if (objectAttributes) {
            Skip(element, fmt::format("the property {} with rdf:parseType takes no attribute "
                                      "but rdf:ID",
                                      name));
            return;
        }
        std::string parseType = AttributeValue(attrs.parseType);
        // The property's object is a new blank node, and the property element is queued as a
        // propertiesOnly node so that its children become properties of that blank node. The
        // rdf:ID is checked before the blank node is made, so a bad one drops the property.
        if (parseType == "Resource") {
            std::string reification = attrs.id ? IdIri(attrs.id, *scope, element) : "";
            if (attrs.id && reification.empty()) return;
            std::string blank = NewBlank();
            AddValue(name, predicate, blank, "", isType);
            if (!reification.empty()) Reify(reification, node.subject, predicate, blank, "");
            pending_.push_back(TNode{element, blank, *scope, true});
            return;
        }
        // Each member is its own row, not an rdf:first and rdf:rest list; an empty collection
        // gives rdf:nil, and members that fail StartNode are left out.
        if (parseType == "Collection") {
            TContent content = ContentOf(element);
            if (!content.blankText) {
                Skip(element, fmt::format("the collection {} holds text", name));
                return;
            }
            std::string reification = attrs.id ? IdIri(attrs.id, *scope, element) : "";
            if (attrs.id && reification.empty()) return;
            // The statement's object in the view is every member, as for the
            // statement itself.
            bool reified = false;
            // With rdf:ID "s" and members A and B: rows p A and p B, then s gets type Statement,
            // subject, predicate and object A from the first member, and a second rdf:object row
            // B.
            auto addMember = [&](const std::string& member) {
                AddSeparate(name, predicate, member, "", isType);
                if (reification.empty()) return;
                if (!reified)
                    Reify(reification, node.subject, predicate, member, "");
                else
                    AddExtraRow(reification, std::string(kRdfNamespace) + "object", member, "",
                                false);
                reified = true;
            };
            if (content.elements == 0) addMember(kRdfNil);
            for (xmlNode* child = content.firstElement; child; child = FirstElement(child->next)) {
                TNode member;
                if (!StartNode(child, *scope, member)) continue;
                addMember(member.subject);
                pending_.push_back(std::move(member));
            }
            return;
        }
        // Literal, and any other parse type, which RDF/XML reads as Literal.
        std::string value;
        if (!XmlLiteral(element, value)) {
            Skip(element, fmt::format("the XML literal of {} could not be written", name));
            return;
        }
        std::string reification = attrs.id ? IdIri(attrs.id, *scope, element) : "";
        if (attrs.id && reification.empty()) return;
        AddValue(name, predicate, value, kXmlLiteral, isType);
        if (!reification.empty()) Reify(reification, node.subject, predicate, value, kXmlLiteral);
        return;
    }
    // Without a parse type the content decides: one nested description, a literal, or an object
    // named by attributes.
    TContent content = ContentOf(element);
    if (content.elements > 0) {
        // More than one element, or one element beside non-blank text, skips the property.
        if (content.elements > 1 || !content.blankText) {
            Skip(element, fmt::format("the property {} holds {}", name,
                                      content.elements > 1 ? "more than one description"
                                                           : "both text and a description"));
            return;
        }
        if (objectAttributes) {
            Skip(element, fmt::format("the property {} with a description takes no attribute "
                                      "but rdf:ID",
                                      name));
            return;
        }
        TNode nested;
        // A nested description that fails its checks drops the property; the nested rdf:ID is
        // registered before the property's own.
        if (!StartNode(content.firstElement, *scope, nested)) return;
        std::string reification = attrs.id ? IdIri(attrs.id, *scope, element) : "";
        if (attrs.id && reification.empty()) return;
        AddValue(name, predicate, nested.subject, "", isType);
        if (!reification.empty()) Reify(reification, node.subject, predicate, nested.subject, "");
        pending_.push_back(std::move(nested));
        return;
    }
    // Only rdf:resource, rdf:nodeID or property attributes make the object a node; rdf:datatype
    // alone asks for a literal.
    const bool objectNode = attrs.resource || attrs.nodeId || !attrs.properties.empty();
    // White space alone next to rdf:resource or property attributes is layout,
    // not a literal.
    if ((content.text && !(content.blankText && objectNode)) || attrs.datatype) {
        if (objectNode) {
            Skip(element, fmt::format("the property {} has {} and a literal", name,
                                      AttributeName(attrs.resource ? attrs.resource
                                                    : attrs.nodeId ? attrs.nodeId
                                                                   : attrs.properties.front())));
            return;
        }
        // The datatype field carries the datatype IRI or, without one, the language in scope (for
        // xml:lang "en", "en"); literals in different languages therefore stay separate when
        // values join.
        std::string datatype =
            attrs.datatype ? Iri(AttributeValue(attrs.datatype), *scope) : scope->lang;
        std::string reification = attrs.id ? IdIri(attrs.id, *scope, element) : "";
        if (attrs.id && reification.empty()) return;
        OwnText(element, text_);
        if (!reification.empty()) Reify(reification, node.subject, predicate, text_, datatype);
        AddValue(name, predicate, text_, datatype, isType);
        return;
    }
    if (attrs.resource && attrs.nodeId) {
        Skip(element, fmt::format("the property {} has both rdf:resource and rdf:nodeID", name));
        return;
    }
    std::string object;
    if (attrs.nodeId) {
        std::string label = AttributeValue(attrs.nodeId);
        if (!ValidName(label)) {
            Skip(element, fmt::format("rdf:nodeID \"{}\" is not a valid name", label));
            return;
        }
        object = "_:" + label;
    } else if (attrs.resource) {
        object = Iri(AttributeValue(attrs.resource), *scope);
    }
    std::string reification = attrs.id ? IdIri(attrs.id, *scope, element) : "";
    if (attrs.id && reification.empty()) return;
    // An empty element such as <p/> with no object attributes is the empty literal.
    if (!objectNode) {
        // An empty literal, in the language in scope.
        if (!reification.empty()) Reify(reification, node.subject, predicate, "", scope->lang);
        AddValue(name, predicate, "", scope->lang, isType);
        return;
    }
    // Only property attributes: a new blank node that holds them becomes the object.
    if (object.empty() && !attrs.resource) object = NewBlank();
    if (!reification.empty()) Reify(reification, node.subject, predicate, object, "");
    AddValue(name, predicate, object, "", isType);
    // The attribute statements describe the object, so they go out as separate rows after the
    // subject's properties.
    AddAttributeRows(attrs, object, *scope);
}

void TXmlLoader::AddAttributeRows(const TAttributes& attrs, const std::string& subject,
                                  const TScope& scope) {
    for (const xmlAttr* attr : attrs.properties) {
        const std::string& predicate = NameOf(attr->ns, attr->name).predicate;
        // As on a description, an rdf:type attribute becomes a type statement with the IRI
        // resolved, not a literal.
        if (IsTypeAttribute(attr))
            AddExtraRow(subject, kRdfType, Iri(AttributeValue(attr), scope), "", true);
        else
            AddExtraRow(subject, predicate, AttributeValue(attr), scope.lang, false);
    }
}

// The four rows of a reified statement; the object row carries the object's datatype or language.
void TXmlLoader::Reify(std::string_view statement, std::string_view subject,
                       std::string_view predicate, std::string_view object,
                       std::string_view datatype) {
    const std::string ns(kRdfNamespace);
    AddExtraRow(statement, kRdfType, ns + "Statement", "", true);
    AddExtraRow(statement, ns + "subject", subject, "", false);
    AddExtraRow(statement, ns + "predicate", predicate, "", false);
    AddExtraRow(statement, ns + "object", object, datatype, false);
}

// Returns empty after reporting when the name is not an NCName or the IRI was given before in this
// document; callers drop what the rdf:ID was on.
std::string TXmlLoader::IdIri(const xmlAttr* id, const TScope& scope, const xmlNode* element) {
    std::string name = AttributeValue(id);
    if (!ValidName(name)) {
        Skip(element, fmt::format("rdf:ID \"{}\" is not a valid name", name));
        return "";
    }
    // Without a base the bare name is the IRI; otherwise "#name" is resolved against the base, so
    // one name under two bases gives two IRIs.
    std::string iri = scope.base.empty() ? name : ResolveIri(scope.base, "#" + name);
    if (!ids_.insert(iri).second) {
        Skip(element, fmt::format("rdf:ID \"{}\" is given twice", name));
        return "";
    }
    return iri;
}

std::string TXmlLoader::Iri(std::string_view reference, const TScope& scope) const {
    // Without a base a relative reference stays as written.
    return scope.base.empty() ? std::string(reference) : ResolveIri(scope.base, reference);
}

std::string TXmlLoader::NewBlank() {
    // Numbered from 1 in each document: "_:genid1", "_:genid2" and so on.
    return fmt::format("_:genid{}", ++blankNodes_);
}

std::string TXmlLoader::Expanded(const xmlNs* ns, std::string_view localName,
                                 const std::string& qualified) const {
    // The document's registered prefixes are tried first.
    std::string expanded = ExpandPrefix(qualified);
    // No prefix of the document element expands it (a default namespace, a
    // prefix declared further in): the namespace the name has in the document.
    if (expanded == qualified && ns && ns->href)
        return std::string(Chars(ns->href)) + std::string(localName);
    return expanded;
}

// Keyed by the pair of libxml2 pointers, so a name is qualified and expanded once per namespace
// node and name string, and only on first use.
const TXmlLoader::TName& TXmlLoader::NameOf(const xmlNs* ns, const xmlChar* name) {
    auto [it, added] = names_.try_emplace({ns, name});
    if (added) {
        it->second.qualified = QualifiedName(ns, name);
        it->second.predicate = Expanded(ns, Chars(name), it->second.qualified);
    }
    return it->second;
}

TXmlLoader::TProperty* TXmlLoader::FindProperty(std::string_view name, std::string_view datatype) {
    // Until the index exists, a linear search compares names case-insensitively, datatypes
    // exactly, and skips entries that are not joinable.
    if (propertyIndex_.empty()) {
        for (std::size_t i = 0; i < propertyCount_; ++i) {
            TProperty& p = properties_[i];
            if (p.joinable && p.datatype == datatype && EqualsIgnoringCase(p.name, name)) return &p;
        }
        return nullptr;
    }
    // Index key: lowered name, a NUL, then the datatype; the NUL keeps "a"+"bc" apart from
    // "ab"+"c".
    std::string key = LowerText(name);
    key.push_back('\0');
    key.append(datatype);
    auto it = propertyIndex_.find(key);
    return it == propertyIndex_.end() ? nullptr : &properties_[it->second];
}

void TXmlLoader::AddValue(std::string_view name, std::string_view predicate, std::string_view value,
                          std::string_view datatype, bool isType) {
    // Type values never join; each one is its own row.
    if (!isType) {
        if (TProperty* entry = FindProperty(name, datatype)) {
            // Example: dc:subject "a" and then "b" give the single value "a,b".
            entry->value.push_back(',');
            entry->value.append(value);
            return;
        }
    }
    AddSeparate(name, predicate, value, datatype, isType);
    if (isType) return;
    // AddSeparate has just filled the entry at propertyCount_ - 1.
    TProperty& added = properties_[propertyCount_ - 1];
    added.joinable = true;
    auto keyOf = [](const TProperty& p) {
        std::string key = LowerText(p.name);
        key.push_back('\0');
        key.append(p.datatype);
        return key;
    };
    // Once built, the index gains each new joinable entry; it is built when more than
    // kLinearSearchLimit entries exist, type entries counted, and holds joinable entries only.
    if (!propertyIndex_.empty()) {
        propertyIndex_.emplace(keyOf(added), propertyCount_ - 1);
    } else if (propertyCount_ > kLinearSearchLimit) {
        for (std::size_t i = 0; i < propertyCount_; ++i)
            if (properties_[i].joinable) propertyIndex_.emplace(keyOf(properties_[i]), i);
    }
}

void TXmlLoader::AddSeparate(std::string_view name, std::string_view predicate,
                             std::string_view value, std::string_view datatype, bool isType) {
    // Entries past propertyCount_ are kept from earlier descriptions, so the vector grows only
    // when all are in use and assign reuses their strings.
    if (propertyCount_ == properties_.size()) properties_.emplace_back();
    TProperty& p = properties_[propertyCount_++];
    p.name.assign(name);
    p.predicate.assign(predicate);
    p.value.assign(value);
    p.datatype.assign(datatype);
    // Entries made here directly, such as types and collection members, never take joined values.
    p.joinable = false;
    p.isType = isType;
}

void TXmlLoader::AddExtraRow(std::string_view subject, std::string_view predicate,
                             std::string_view object, std::string_view datatype, bool isType) {
    extraRows_.push_back(TRow{std::string(subject), std::string(predicate), std::string(object),
                              std::string(datatype), isType});
}

void TXmlLoader::AddProperty(const std::string& subject, const std::string& predicate,
                             const std::string& value, const std::string& datatype, bool isType) {
    // Type values are also recorded in classes_ as they are added.
    if (isType) classes_->Add(value);
    AddRow(subject, predicate, value, "", datatype);
    // The row count feeds the estimates in LoadStructure.
    ++rowsAdded_;
}

void TXmlLoader::Skip(const xmlNode* element, std::string_view what) {
    // The statement is skipped with the line of the element it came from.
    SkipStatement(xmlGetLineNo(element), what);
}

}  // namespace velmora
