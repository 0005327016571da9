#pragma once
// The base of the JSON object readers, which take a JSON file apart into
// objects: one object per line, objects over several lines, or the whole file
// as one value. Creating a reader reads and parses its first object, which is
// what the JSON-LD loader walks.
//
// Values come from RapidJSON: members keep the document's order, and the parser
// reports the offset where it stopped. Numbers are kept as the text written in
// the document, so "1.0" stays "1.0". Parsing is iterative: nesting depth costs
// heap, not stack.

#include <rapidjson/document.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// A JSON text that cannot be parsed; the message names the file and, for parser
// errors, the line and column where the parser stopped.
class TJsonParseError : public std::runtime_error {
public:
    TJsonParseError(const std::string& message, std::string fileName, std::int64_t line)
        : std::runtime_error(message), fileName_(std::move(fileName)), line_(line) {}
    const std::string& FileName() const { return fileName_; }
    // 0 when the message is not about a position.
    std::int64_t Line() const { return line_; }

private:
    std::string fileName_;
    std::int64_t line_;
};

class TJsonObjectReader {
public:
    explicit TJsonObjectReader(std::string fileName) : fileName_(std::move(fileName)) {
        parsedValue_.SetObject();
    }
    virtual ~TJsonObjectReader() = default;
    TJsonObjectReader(const TJsonObjectReader&) = delete;
    TJsonObjectReader& operator=(const TJsonObjectReader&) = delete;

    // Sets the estimated object count.
    virtual void Prepare() = 0;
    // Line number of the line reader (1 for the whole-file reader).
    virtual std::int64_t CurrentLineNo() const = 0;
    // True for readers that deliver the file object by object.
    virtual bool IsStreaming() const = 0;
    // Back to the first object: objects read and current text cleared.
    virtual void Reset() = 0;
    // Reads the next object's text into the current text; false when there is
    // none left.
    virtual bool ReadNext() = 0;

    const std::string& FileName() const { return fileName_; }
    int EstimatedObjectCount() const { return estimatedObjectCount_; }
    int ObjectsRead() const { return objectsRead_; }
    const std::string& CurrentText() const { return currentText_; }
    // The value of the first object, parsed when the reader was created.
    const rapidjson::Value& ParsedValue() const { return parsedValue_; }

protected:
    // Parses text, which starts on line firstLine of the file, into the parsed
    // value: the first complete value of text, so that a separator after it (the
    // "," of "},") is no error. Throws TJsonParseError.
    void ParseObjectText(std::string_view text, std::int64_t firstLine);

    std::string fileName_;
    int estimatedObjectCount_ = 0;
    int objectsRead_ = 0;
    std::string currentText_;
    rapidjson::Document parsedValue_;  // owned; an empty object until parsed
};

// "File "<name>", line <l>, column <c>: <parser message>" for the parser's error
// at offset of text, whose first line is line firstLine of the file; context
// goes between the file name and the comma when not empty.
std::string JsonParseErrorText(const std::string& fileName, std::string_view text,
                               std::size_t offset, rapidjson::ParseErrorCode code,
                               std::int64_t firstLine, std::string_view context,
                               std::int64_t* line = nullptr);

// Line readers never keep the file in memory; a block of it at most.
inline constexpr std::uint64_t kJsonLineReaderMemoryLimit = 0;

// Clamps a count to the 32-bit estimate fields.
int ClampToInt(std::int64_t value);

}  // namespace velmora
