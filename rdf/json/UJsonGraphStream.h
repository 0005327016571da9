#pragma once
// The node objects of a large JSON-LD document one at a time, without the
// whole document in memory: a top-level array of objects, or a top-level
// object whose only members are "@context" (first, when there) and "@graph"
// (an array). Any other layout, a byte-order mark other than UTF-8's, or text
// whose brackets and strings do not close is not streamed: Layout() is None
// and the document is read whole as before (which reports what is wrong).
//
// The constructor reads the file once to learn its layout, then a second time
// up to the first element; Next reads on. Memory: one read buffer and the
// element at hand.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace velmora {

class TJsonGraphStream {
public:
    enum class TLayout { None, Array, Graph };

    explicit TJsonGraphStream(const std::string& fileName);
    ~TJsonGraphStream();

    TLayout Layout() const { return layout_; }
    // The "@context" member's text (Graph layout); empty when there is none.
    const std::string& ContextText() const { return context_; }
    // The next element's text; false after the last.
    bool Next(std::string& text);

private:
    class TChars;
    // Reads the whole file's top level; the layout it has.
    TLayout Scan();
    // Positions the reader on the first element of the layout.
    void Position();

    std::string fileName_;
    TLayout layout_ = TLayout::None;
    std::string context_;
    std::unique_ptr<TChars> chars_;
    bool first_ = true;  // no element read yet
};

}  // namespace velmora
