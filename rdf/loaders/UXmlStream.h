#pragma once
// An XML file parsed a block at a time, with the document cache's settings
// (options, literal white space, no external entities, the first error), into
// a document that holds only what is open: each child of the document element
// is built whole, handed over once its end tag is read, then freed. A
// document element that is not a wrapper (see TXmlStream::TWrapper) is handed
// over whole at its end. Memory: one top-level element and the read buffer.
//
// The handlers run inside the parser; what they throw stops it, and Read
// raises it again once the parser has returned.

#include <libxml/tree.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace velmora {

class TXmlStream {
public:
    // Told the document element once it is open (its attributes and
    // namespace declarations read); returns whether it only wraps the
    // elements to hand over (rdf:RDF) rather than being one itself.
    using TOnRoot = std::function<bool(xmlNode* root)>;
    // Told each complete element; namespaces: whether it (or an element in
    // it) declared namespaces of its own.
    using TOnElement = std::function<void(xmlNode* element, bool namespaces)>;

    TXmlStream(const std::string& fileName, TOnRoot onRoot, TOnElement onElement);
    ~TXmlStream();
    TXmlStream(const TXmlStream&) = delete;
    TXmlStream& operator=(const TXmlStream&) = delete;

    // Reads on until at least `elements` more elements were handed over (all
    // of them when negative) or the file ends. Throws TXmlParseError for a
    // file that is not well-formed, "Not supported RDF format" for one that is
    // no XML at all.
    void Read(int elements);
    bool Finished() const { return finished_; }
    // The parser's context and the handlers' state (inside the .cpp).
    struct TState;
    std::uint64_t BytesRead() const { return bytesRead_; }
    std::uint64_t FileSize() const { return fileSize_; }

private:
    void Feed(const char* bytes, int size, bool last);

    std::string fileName_;
    std::unique_ptr<TState> state_;
    int fd_ = -1;
    bool finished_ = false;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t fileSize_ = 0;
};

}  // namespace velmora
