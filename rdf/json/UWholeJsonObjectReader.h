#pragma once
// A JSON file parsed whole into one value: the usual JSON-LD document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rdf/json/UJsonObjectReader.h"

namespace velmora {

class TWholeJsonObjectReader : public TJsonObjectReader {
public:
    // Parses the whole file (decoded by its byte-order mark). When the parser
    // fails on line 1 and the text, trimmed, neither ends with "}" nor starts
    // with "data(", throws TJsonParseError "File "<name>" maybe not a valid JSON
    // file.". On any other parse error, logs "ParseFile Exception: " + message at
    // debug level and parses CleanJsonText of the file instead; when that fails
    // too, throws TJsonParseError with the second parser message. Throws
    // std::system_error naming the path when the file cannot be read.
    explicit TWholeJsonObjectReader(std::string fileName);
    ~TWholeJsonObjectReader() override;

    // The estimate is 1.
    void Prepare() override;
    std::int64_t CurrentLineNo() const override { return 1; }
    bool IsStreaming() const override { return false; }
    void Reset() override;
    // True once: the whole file is the one object. The text is not kept as the
    // current text: the parsed value already holds it.
    bool ReadNext() override;

private:
    // Parses text_ in place; false on a parse error.
    bool ParseText();

    // The text as parsed in place, NUL-terminated: the parsed value's strings
    // point into it, so it lives as long as the value. text_ points into
    // buffer_ (past a byte-order mark).
    std::unique_ptr<char[]> buffer_;
    char* text_ = nullptr;
};

}  // namespace velmora
