#pragma once
// JSON files holding a sequence of objects written over several lines each: an
// object opens with a line "{" and closes with a line "}" or "},". The file is
// read line by line in the encoding named by its byte-order mark.

#include <cstdint>
#include <memory>
#include <string>

#include "rdf/json/UJsonObjectReader.h"

namespace velmora {

class TBlockTextReader;

class TMultipleLineJsonObjectReader : public TJsonObjectReader {
public:
    // Runs Prepare, then reads and parses the first object (an empty object when
    // the file holds none). Throws TJsonParseError when the first object cannot
    // be parsed, std::system_error naming the path when the file cannot be read.
    explicit TMultipleLineJsonObjectReader(std::string fileName);
    ~TMultipleLineJsonObjectReader() override;

    // Reads one object; the estimate is the file's line count divided by that
    // object's number of lines. Rewinds afterwards.
    void Prepare() override;
    std::int64_t CurrentLineNo() const override;
    bool IsStreaming() const override { return true; }
    void Reset() override;
    // Right-trimmed lines, each followed by CR LF, from the pending line (or the
    // next line that is neither empty nor a comment) up to a line "}" or "},";
    // then skips empty and comment lines and keeps a following "{" as the
    // pending first line of the next object.
    bool ReadNext() override;

    int LinesOfCurrent() const { return linesOfCurrent_; }

private:
    TBlockTextReader& Lines();

    int linesOfCurrent_ = 0;
    std::int64_t firstLineOfCurrent_ = 0;  // line number of the current object's first line
    bool hasPending_ = false;
    std::string pendingLine_;  // first line of the next object
    std::int64_t pendingLineNo_ = 0;
    // Open while reading; released once the first object is parsed, so that a
    // cached reader holds no file and no block of it.
    std::unique_ptr<TBlockTextReader> lineReader_;
    std::int64_t linesRead_ = 0;  // line position while lineReader_ is released
};

}  // namespace velmora
