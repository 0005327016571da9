#pragma once
// RDF/XML documents, read by the RDF/XML grammar from the parsed document
// model, then stored as rows of the XML view:
//  - every child element of the document element (rdf:RDF) is one top-level
//    description; a document element other than rdf:RDF is itself the one
//    description (one without a namespace is only a wrapper: its children are);
//  - subjects and objects as written, resolved only against an xml:base in
//    scope; rdf:ID is the base + "#" + the name (the name alone without a base);
//    blank nodes are "_:" + rdf:nodeID, or "_:genid" + a counter of the loader;
//  - predicates are qualified names expanded with the namespaces declared on
//    the document element (ExpandPrefix); a name no declared prefix expands
//    gets its element's namespace;
//  - several values of one property name (compared case-insensitively) with
//    one datatype or language on one description are joined by "," into one
//    row; type statements are never joined and feed the class list;
//  - a nested description (a node element in a property element, a
//    parseType="Resource" property, an empty property element with property
//    attributes) is linked by its subject and gives rows of its own after the
//    rows of the description that holds it;
//  - a parseType="Collection" property gives one row per member, in order, as
//    the Turtle view does for collections: no list nodes, rdf:nil when it has
//    no member (its reification, one rdf:object row per member);
//  - literals keep their text exactly, white space included; an empty
//    property element is the empty literal; object_datatype holds rdf:datatype
//    (rdf:XMLLiteral for parseType "Literal", whose value is the exclusive
//    canonical XML of the content) or the xml:lang in scope.
// What the grammar forbids is skipped with a warning naming the line.
//
// The document comes from TXmlDocCache and is shared with every other loader
// of the same unchanged file; chunks limit only the rows in t_spo. A large file
// is read a top-level element at a time instead (TXmlStream): the same rows,
// with one description in memory.

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rdf/loaders/URdfLoader.h"

namespace velmora {

class TXmlStream;

class TXmlLoader : public TRdfLoader {
public:
    static constexpr int kChunkElements = 200;

    // Parsing waits for LoadStructure.
    explicit TXmlLoader(std::string fileName);
    ~TXmlLoader() override;

    // Throws TXmlParseError (file, line, parser message) for a file that is not
    // well-formed XML.
    void LoadStructure() override;
    bool HasMore() override;
    void LoadNextChunk() override;
    void Restart() override;

    // Every attribute of the document element becomes a prefix list entry: the
    // qualified name without its first "xmlns:" = the value. Namespace
    // declarations come first, then the other attributes, each in document order
    // (the document model keeps the two apart).
    void RegisterNamespaces();
    // One top-level element with every description nested in it.
    void ProcessDescription(xmlNode* element);

    int DescriptionsProcessed() const { return descriptionsProcessed_; }
    // Whether the document is being read a top-level element at a time.
    bool Streamed() const { return stream_ != nullptr; }
    // Files of at least this many bytes are read a top-level element at a time.
    static inline std::uint64_t StreamFromBytes = 20971520;
    // Number of top-level descriptions of the document.
    int TopLevelElements() const { return topLevelElements_; }

private:
    // xml:base and xml:lang in scope; empty when none applies.
    struct TScope {
        std::string base;
        std::string lang;
    };
    // A description whose subject is known and whose properties wait.
    struct TNode {
        xmlNode* element;
        std::string subject;
        TScope scope;         // of the element itself
        bool propertiesOnly;  // a parseType="Resource" property: no node attributes
    };
    // One row of the description being processed; joinable rows collect the
    // values of one name and datatype.
    struct TProperty {
        std::string name;  // qualified name, the joining key
        std::string predicate;
        std::string value;
        std::string datatype;
        bool joinable;
        bool isType;
    };
    struct TRow {
        std::string subject, predicate, object, datatype;
        bool isType;
    };
    struct TName {
        std::string qualified;  // prefix:name as written
        std::string predicate;  // Expanded
    };
    struct TNameKeyHash {
        std::size_t operator()(const std::pair<const void*, const void*>& key) const {
            return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
        }
    };
    struct TAttributes;

    xmlNode* FirstTopLevel() const;
    // The namespaces and scope of a document element; whether it only wraps
    // the descriptions (rdf:RDF, or an element without a namespace).
    bool EnterRoot(xmlNode* root);
    void RegisterNamespaces(const xmlNode* root);
    // A new stream over the file, its document element not read yet.
    void OpenStream();
    // Processes top-level elements from next_ on; all of them when limit < 0.
    void ProcessElements(int limit);
    void ResetDocumentState();
    // Checks a node element and works out its scope and subject; false (after a
    // warning) when the grammar forbids it.
    bool StartNode(xmlNode* element, const TScope& parent, TNode& node);
    void ProcessNode(TNode& node);
    void ProcessProperty(xmlNode* element, const TNode& node, int& liCount);
    // Property attributes of an empty property element: rows about its object.
    void AddAttributeRows(const TAttributes& attrs, const std::string& subject,
                          const TScope& scope);
    // A value of the description being processed, joined with the earlier
    // values of its name and datatype unless it is a type.
    void AddValue(std::string_view name, std::string_view predicate, std::string_view value,
                  std::string_view datatype, bool isType);
    // A row of the description being processed that joins with nothing.
    void AddSeparate(std::string_view name, std::string_view predicate, std::string_view value,
                     std::string_view datatype, bool isType);
    void AddExtraRow(std::string_view subject, std::string_view predicate, std::string_view object,
                     std::string_view datatype, bool isType);
    // Stores one row; a type's value also enters the class list.
    void AddProperty(const std::string& subject, const std::string& predicate,
                     const std::string& value, const std::string& datatype, bool isType);
    // The four rows that describe the statement subject-predicate-object under
    // the IRI of its rdf:ID.
    void Reify(std::string_view statement, std::string_view subject, std::string_view predicate,
               std::string_view object, std::string_view datatype);
    // The IRI of rdf:ID: resolved against the base, else the name as written;
    // empty (after a warning) for a name that is not valid or used before.
    std::string IdIri(const xmlAttr* id, const TScope& scope, const xmlNode* element);
    std::string Iri(std::string_view reference, const TScope& scope) const;
    std::string NewBlank();
    // The predicate (or class) of an element or attribute name.
    std::string Expanded(const xmlNs* ns, std::string_view localName,
                         const std::string& qualified) const;
    // The names of an element or attribute, worked out once per document: the
    // parser keeps one copy of each name, so namespace and name pointers key it.
    const TName& NameOf(const xmlNs* ns, const xmlChar* name);
    TProperty* FindProperty(std::string_view name, std::string_view datatype);
    void Skip(const xmlNode* element, std::string_view what);

    std::shared_ptr<xmlDoc> document_;    // shared with TXmlDocCache
    std::unique_ptr<TXmlStream> stream_;  // a large file, read as it is processed
    // Rows of the description being processed, in order of first appearance;
    // only the first propertyCount_ entries are in use, the rest keep their
    // buffers for the next description.
    std::vector<TProperty> properties_;
    std::size_t propertyCount_ = 0;
    // Lower-cased name and datatype -> index into properties_, built only for
    // descriptions with many properties, where a linear search would be quadratic.
    std::unordered_map<std::string, std::size_t> propertyIndex_;
    // Rows about other subjects met while processing a description
    // (reification, property attributes of empty property elements).
    std::vector<TRow> extraRows_;
    std::vector<TNode> pending_;           // nested descriptions, first met first
    std::unordered_set<std::string> ids_;  // rdf:ID IRIs met so far
    std::unordered_map<std::pair<const void*, const void*>, TName, TNameKeyHash> names_;
    std::string text_;          // literal text of the property being processed
    TScope rootScope_;          // of the element that holds the top-level ones
    xmlNode* next_ = nullptr;   // next top-level element, nullptr past the last
    long long blankNodes_ = 0;  // generated blank-node labels
    int descriptionsProcessed_ = 0;
    int rowsAdded_ = 0;
    int topLevelElements_ = 0;
};

}  // namespace velmora
