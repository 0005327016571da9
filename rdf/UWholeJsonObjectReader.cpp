/*
 * Parses a whole JSON file into one document value and serves it as the reader's single object.
 * The constructor reads the file and parses it in place, keeping numbers as text. On failure it
 * either rejects the file at once or retries on a cleaned-up text. When the cleaned-up text also
 * fails, it throws TJsonParseError carrying that second attempt's position. ReadNext yields
 * exactly one object between Resets.
 */
#include "rdf/UWholeJsonObjectReader.h"

#include "log/ULog.h"
#include "rdf/UJsonUtil.h"
#include "rdf/text/UFileUtil.h"
#include "rdf/text/UStringUtil.h"

namespace velmora {

TWholeJsonObjectReader::TWholeJsonObjectReader(std::string fileName)
    : TJsonObjectReader(std::move(fileName)) {
    Prepare();
    // Counts the one object as read already, so a later ReadNext returns false until Reset sets
    // objectsRead_ back to 0.
    ReadNext();
    buffer_ = ReadWholeText(fileName_);
    if (ParseBuffer()) return;

    // Parsing in place rewrote the buffer: positions are counted in a fresh copy.
    const std::size_t offset = parsedValue_.GetErrorOffset();
    const rapidjson::ParseErrorCode code = parsedValue_.GetParseError();
    buffer_ = ReadWholeText(fileName_);
    std::int64_t line = 0;
    std::string firstError = JsonParseErrorText(fileName_, buffer_, offset, code, 1, "", &line);
    std::string_view trimmed = TrimView(buffer_);
    // A JSONP wrapper always fails on its first line; the clean-up exists for it.
    if (line == 1 && !EndsWith(trimmed, "}") && !StartsWith(trimmed, "data(")) {
        buffer_.clear();
        throw TJsonParseError("File \"" + fileName_ + "\" maybe not a valid JSON file.", fileName_,
                              line);
    }
    TLog::Global().Debug("ParseFile Exception: " + firstError);

    // Second attempt on the cleaned-up text; only its error is thrown, the first one goes to the
    // debug log.
    buffer_ = CleanJsonText(fileName_);
    if (ParseBuffer()) return;
    const std::size_t cleanOffset = parsedValue_.GetErrorOffset();
    const rapidjson::ParseErrorCode cleanCode = parsedValue_.GetParseError();
    buffer_ = CleanJsonText(fileName_);
    std::string secondError = JsonParseErrorText(fileName_, buffer_, cleanOffset, cleanCode, 1,
                                                 "(cleaned up)", &line);
    // Drops the buffer and leaves an empty object, so no half-parsed document outlives the
    // exception.
    buffer_.clear();
    buffer_.shrink_to_fit();
    parsedValue_.SetObject();
    throw TJsonParseError(secondError, fileName_, line);
}

bool TWholeJsonObjectReader::ParseBuffer() {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    // In-situ parsing leaves string values pointing into buffer_, so buffer_ must stay unchanged
    // while parsedValue_ is used; the iterative flag avoids recursion on deeply nested input.
    parsedValue_.ParseInsitu<kFlags>(buffer_.data());
    return !parsedValue_.HasParseError();
}

void TWholeJsonObjectReader::Prepare() {
    estimatedObjectCount_ = 1;
}

void TWholeJsonObjectReader::Reset() {
    objectsRead_ = 0;
    currentText_.clear();
}

bool TWholeJsonObjectReader::ReadNext() {
    if (objectsRead_ > 0) return false;
    ++objectsRead_;
    return true;
}

}  // namespace velmora
