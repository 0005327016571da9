/*
 * Streams the nodes of a JSON file laid out as a top-level array of objects, or as an object
 * holding "@context" members and a "@graph" array. Scan first reads the whole file once through
 * TChars, checking that layout without keeping any text. Only when the layout is accepted does
 * Position open a second TChars and move past the opening brackets, saving the context's text in
 * context_. Each Next call then returns one element's raw text until the closing "]".
 */
#include "rdf/json/UJsonGraphStream.h"

#include <cstring>

namespace velmora {

// The file's characters through a buffer; -1 at the end.
class TJsonGraphStream::TChars {
public:
    // Binary mode keeps the bytes as they are, "\r" included.
    explicit TChars(const std::string& fileName) : in_(fileName, std::ios::binary) {}

    bool Opened() const { return static_cast<bool>(in_); }
    int Peek() {
        // Refills when the buffer is drained; Take relies on a Peek just before it having found a
        // byte.
        if (at_ == size_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[at_]);
    }
    int Get() {
        int c = Peek();
        if (c >= 0) ++at_;
        return c;
    }
    void SkipSpace() {
        for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) ++at_;
    }
    // One JSON value, its text appended to out when given; false when its
    // brackets or strings do not close before the end.
    bool Value(std::string* out) {
        SkipSpace();
        int c = Peek();
        if (c == '"') return String(out);
        if (c == '{' || c == '[') return Nested(out);
        // A number, true, false or null: up to the next delimiter.
        bool any = false;
        // Scalars are not checked beyond being non-empty: anything up to a comma, closing bracket
        // or white space is taken.
        for (c = Peek(); c >= 0 && !std::strchr(",]} \t\r\n", c); c = Peek()) {
            Take(out);
            any = true;
        }
        return any;
    }
    bool String(std::string* out) {
        if (Peek() != '"') return false;
        Take(out);
        for (;;) {
            int c = Peek();
            if (c < 0) return false;
            Take(out);
            // An escaped character is taken without looking at it, so \" does not end the string.
            if (c == '\\') {
                if (Peek() < 0) return false;
                Take(out);
            } else if (c == '"') {
                return true;
            }
        }
    }

private:
    bool Nested(std::string* out) {
        // Brackets of both kinds share one depth; strings go through String so brackets inside
        // them do not count, e.g. {"a":"}"} closes only at its last brace.
        int depth = 0;
        for (;;) {
            int c = Peek();
            if (c < 0) return false;
            if (c == '"') {
                if (!String(out)) return false;
                continue;
            }
            Take(out);
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return true;
        }
    }
    void Take(std::string* out) {
        if (out) out->push_back(buffer_[at_]);
        ++at_;
    }
    bool Fill() {
        in_.read(buffer_.get(), kBuffer);
        // A short read at the end of the file still delivers its bytes; only an empty read reports
        // the end.
        size_ = static_cast<std::size_t>(in_.gcount());
        at_ = 0;
        return size_ > 0;
    }

    static constexpr std::size_t kBuffer = 1 << 20;
    std::ifstream in_;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBuffer);
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

TJsonGraphStream::TJsonGraphStream(const std::string& fileName) : fileName_(fileName) {
    layout_ = Scan();
    // When the layout is rejected, chars_ stays null and Next returns false at once.
    if (layout_ != TLayout::None) Position();
}

TJsonGraphStream::~TJsonGraphStream() = default;

namespace {

// Past a UTF-8 byte-order mark; false for another one (UTF-16, UTF-32).
template <class Chars>
bool SkipMark(Chars& chars) {
    int c = chars.Peek();
    if (c == 0xEF) {
        chars.Get();
        return chars.Get() == 0xBB && chars.Get() == 0xBF;
    }
    // An empty file passes here and is rejected later, when no value follows; a first byte FE, FF
    // or 00 is rejected.
    return c != 0xFE && c != 0xFF && c != 0x00;
}

}  // namespace

TJsonGraphStream::TLayout TJsonGraphStream::Scan() {
    TChars chars(fileName_);
    if (!chars.Opened() || !SkipMark(chars)) return TLayout::None;
    chars.SkipSpace();
    TLayout layout = TLayout::None;
    if (chars.Peek() == '[') {
        chars.Get();
        for (bool first = true;; first = false) {
            chars.SkipSpace();
            if (chars.Peek() == ']') break;
            // A comma is required between elements, and "[{},]" fails at the "]" after the comma.
            if (!first && chars.Get() != ',') return TLayout::None;
            chars.SkipSpace();
            // Every array element must be an object.
            if (chars.Peek() != '{' || !chars.Value(nullptr)) return TLayout::None;
        }
        chars.Get();
        layout = TLayout::Array;
    } else if (chars.Peek() == '{') {
        chars.Get();
        bool graph = false;
        for (bool first = true;; first = false) {
            chars.SkipSpace();
            if (chars.Peek() == '}') break;
            if (!first && chars.Get() != ',') return TLayout::None;
            chars.SkipSpace();
            std::string name;
            // The name keeps its quotes, hence the comparisons with "\"@context\"".
            if (!chars.String(&name)) return TLayout::None;
            chars.SkipSpace();
            if (chars.Get() != ':') return TLayout::None;
            chars.SkipSpace();
            // The context must be known before the first node.
            if (name == "\"@context\"" && !graph) {
                if (!chars.Value(nullptr)) return TLayout::None;
            } else if (name == "\"@graph\"" && !graph && chars.Peek() == '[') {
                if (!chars.Value(nullptr)) return TLayout::None;
                graph = true;
            } else {
                // Any other member, a second "@graph", or "@context" after "@graph" rejects the
                // file.
                return TLayout::None;
            }
        }
        chars.Get();
        if (!graph) return TLayout::None;
        layout = TLayout::Graph;
    }
    chars.SkipSpace();
    // Anything after the top-level value, or a top-level value that is neither an array nor an
    // object, gives None.
    return chars.Peek() < 0 ? layout : TLayout::None;
}

void TJsonGraphStream::Position() {
    chars_ = std::make_unique<TChars>(fileName_);
    // Scan has accepted this file, so return values are not checked here.
    SkipMark(*chars_);
    chars_->SkipSpace();
    chars_->Get();  // "[" or "{"
    if (layout_ == TLayout::Graph) {
        // Scan knows the members: "@context" (maybe), then "@graph".
        for (;;) {
            chars_->SkipSpace();
            if (chars_->Peek() == ',') chars_->Get();
            chars_->SkipSpace();
            std::string name;
            chars_->String(&name);
            chars_->SkipSpace();
            chars_->Get();  // ":"
            chars_->SkipSpace();
            if (name == "\"@graph\"") break;
            // Each "@context" value met before "@graph" is appended to context_ as raw text.
            chars_->Value(&context_);
        }
        chars_->Get();  // "["
    }
    first_ = true;
}

bool TJsonGraphStream::Next(std::string& text) {
    text.clear();
    if (!chars_) return false;
    chars_->SkipSpace();
    if (chars_->Peek() == ']') {
        // Releasing the reader closes the file; later calls return false without reading.
        chars_.reset();
        return false;
    }
    if (!first_) {
        // Before every element but the first, the separating comma is consumed.
        chars_->Get();  // ","
        chars_->SkipSpace();
    }
    first_ = false;
    chars_->Value(&text);
    return true;
}

}  // namespace velmora
