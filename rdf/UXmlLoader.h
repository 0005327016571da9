#pragma once
// RDF/XML documents, read from the parsed document model rather than by the
// RDF/XML grammar: every child element of the document element is one resource
// description, and its child elements (one level deep) are statements about the
// description's subject. Property elements of one name are joined into one row;
// "rdf:type" elements feed the class list; predicates are qualified names
// expanded with the namespaces declared on the document element.
//
// The document comes from TXmlDocCache and is shared with every other loader
// of the same unchanged file; chunks limit only the rows in t_spo.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rdf/URdfLoader.h"

namespace velmora {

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
    // One top-level element: subject from rdf:about, rdf:ID or the first
    // attribute (no attribute: nothing stored); one row per distinct property
    // name, values of repeated names joined by ",". A property's value is its
    // own text (text and CDATA children, not nested elements) without leading
    // and trailing white space, else its first attribute. Namespace
    // declarations are not attributes here: the document model keeps them apart.
    void ProcessDescription(xmlNode* element);
    void AddProperty(const std::string& subject, const std::string& name, const std::string& value);

    int DescriptionsProcessed() const { return descriptionsProcessed_; }
    // Number of child elements of the document element.
    int TopLevelElements() const { return topLevelElements_; }

private:
    // Processes top-level elements from next_ on; all of them when limit < 0.
    void ProcessElements(int limit);
    // The property of that name (compared case-insensitively), or nullptr.
    std::pair<std::string, std::string>* FindProperty(std::string_view name);

    std::shared_ptr<xmlDoc> document_;  // shared with TXmlDocCache
    // Properties of the description being processed, name=value in order of
    // first appearance; only the first propertyCount_ entries are in use, the
    // rest keep their buffers for the next description.
    std::vector<std::pair<std::string, std::string>> properties_;
    std::size_t propertyCount_ = 0;
    // Lower-cased name -> index into properties_, built only for descriptions
    // with many distinct property names, where a linear search would be quadratic.
    std::unordered_map<std::string, std::size_t> propertyIndex_;
    xmlNode* next_ = nullptr;  // next top-level element, nullptr past the last
    int descriptionsProcessed_ = 0;
    int rowsAdded_ = 0;
    int topLevelElements_ = 0;
};

}  // namespace velmora
