#pragma once
// JSON files with one object per line ("JSON lines"), possibly after leading
// comment lines. The file is read line by line in the encoding detected from
// its first bytes.

#include <cstdint>
#include <memory>
#include <string>

#include "rdf/json/UJsonObjectReader.h"

namespace velmora {

class TBlockTextReader;

class TOneLineJsonObjectReader : public TJsonObjectReader {
public:
    // Runs Prepare, then reads and parses the first object (an empty object when
    // the file holds none). Throws TJsonParseError when the first object cannot
    // be parsed, std::system_error naming the path when the file cannot be read.
    explicit TOneLineJsonObjectReader(std::string fileName);
    ~TOneLineJsonObjectReader() override;

    // Counts the leading comment lines; the estimate is the file's line count
    // without them. Rewinds afterwards.
    void Prepare() override;
    std::int64_t CurrentLineNo() const override;
    bool IsStreaming() const override { return true; }
    void Reset() override;
    // The next line, trimmed; comment lines before the first object are skipped.
    bool ReadNext() override;

    int LeadingCommentLines() const { return leadingCommentLines_; }

private:
    // The line reader, opened again (and moved to the line where reading
    // stopped) when it was released after the first object.
    TBlockTextReader& Lines();

    int leadingCommentLines_ = 0;
    // Open while reading; released once the first object is parsed, so that a
    // cached reader holds no file and no block of it.
    std::unique_ptr<TBlockTextReader> lineReader_;
    std::int64_t linesRead_ = 0;  // line position while lineReader_ is released
};

}  // namespace velmora
