#pragma once
// Parsed RDF/XML documents, one per file, shared by every loader of the file.
//
// A document is parsed once and kept while the file keeps its modification time
// and size; a changed file is parsed again in place. At most kMaxEntries
// documents are kept; the oldest inserted goes first. Documents are shared: a
// loader that holds one keeps it alive after the cache has let it go. Parsing
// never reads anything but the file itself: no network, no external entities,
// no external DTD. Safe to use from several threads: a document is parsed once
// even when two threads ask for it at once, and a document is only read once
// parsed, which libxml2 allows from any number of threads.

#include <libxml/tree.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace velmora {

// A file that is not well-formed XML: the parser's message, the file and the
// line on which the parser stopped.
class TXmlParseError : public std::runtime_error {
public:
    TXmlParseError(const std::string& fileName, int line, const std::string& parserMessage);
    const std::string& FileName() const { return fileName_; }
    int Line() const { return line_; }

private:
    std::string fileName_;
    int line_;
};

class TXmlDocCache {
public:
    static constexpr std::size_t kMaxEntries = 21;

    TXmlDocCache() = delete;

    // The parsed document of the file, parsed or re-parsed as needed. A file that
    // holds nothing but white space, an XML declaration, comments and processing
    // instructions gives a document without a document element. A failed parse is
    // neither cached nor kept (a stale entry of the file is dropped); it throws
    // TXmlParseError, or std::system_error naming the path when the file cannot
    // be opened.
    static std::shared_ptr<xmlDoc> GetDocument(const std::string& fileName);
    static std::size_t Size();
    static bool Contains(const std::string& fileName);
    static void Clear();
};

}  // namespace velmora
