/*
 * Reads a file as a series of multi-line JSON objects, which ReadNext gathers from an opening line
 * to a closing "}" or "},". The constructor runs Prepare to estimate the count and rewind, then
 * parses the first object, stores the line position and releases the line reader. Lines later
 * reopens the file and skips linesRead_ lines to resume. Reset clears the pending line and sets
 * linesRead_ to 0, so reading restarts at the top.
 */
#include "rdf/json/UMultipleLineJsonObjectReader.h"

#include "rdf/json/UJsonUtil.h"
#include "text/UBlockTextReader.h"
#include "text/UFileLineCountCache.h"
#include "text/UStringUtil.h"

namespace velmora {

TMultipleLineJsonObjectReader::TMultipleLineJsonObjectReader(std::string fileName)
    : TJsonObjectReader(std::move(fileName)) {
    Prepare();
    if (ReadNext()) ParseObjectText(currentText_, firstLineOfCurrent_);
    // Taken before the reader is released, because CurrentLineNo reads the live reader while it
    // exists.
    linesRead_ = CurrentLineNo();
    lineReader_.reset();
}

TMultipleLineJsonObjectReader::~TMultipleLineJsonObjectReader() = default;

TBlockTextReader& TMultipleLineJsonObjectReader::Lines() {
    if (!lineReader_) {
        // The encoding stays the one of the byte-order mark chosen at Open.
        auto reader = std::make_unique<TBlockTextReader>(kJsonLineReaderMemoryLimit);
        reader->Open(fileName_);
        for (std::int64_t i = 0; i < linesRead_ && reader->HasNext(); ++i) reader->ReadLine();
        lineReader_ = std::move(reader);
    }
    return *lineReader_;
}

void TMultipleLineJsonObjectReader::Prepare() {
    ReadNext();
    // Example: a file of 120 lines whose first object spans 4 lines gives an estimate of 30; a
    // file with no object gives 0, which avoids dividing by zero.
    estimatedObjectCount_ =
        linesOfCurrent_ == 0
            ? 0
            : ClampToInt(TFileLineCountCache::GetLineCount(fileName_) / linesOfCurrent_);
    Reset();
}

std::int64_t TMultipleLineJsonObjectReader::CurrentLineNo() const {
    return lineReader_ ? lineReader_->LineNo() : linesRead_;
}

void TMultipleLineJsonObjectReader::Reset() {
    objectsRead_ = 0;
    currentText_.clear();
    linesOfCurrent_ = 0;
    hasPending_ = false;
    pendingLine_.clear();
    linesRead_ = 0;
    if (lineReader_) lineReader_->Reset();
}

bool TMultipleLineJsonObjectReader::ReadNext() {
    TBlockTextReader& lines = Lines();
    currentText_.clear();
    linesOfCurrent_ = 0;
    bool closed = false;
    auto take = [&](std::string_view line) {
        currentText_.append(line);
        currentText_.append("\r\n");
        ++linesOfCurrent_;
        // Lines are compared right-trimmed and whole, so an indented "  }" of a nested object does
        // not close it, while "}" followed by spaces does.
        closed = line == "}" || line == "},";
    };
    if (hasPending_) {
        firstLineOfCurrent_ = pendingLineNo_;
        take(pendingLine_);
        hasPending_ = false;
    }
    while (!closed && lines.HasNext()) {
        lines.ReadLine();
        std::string_view line = TrimRightView(lines.CurrentLine());
        if (linesOfCurrent_ == 0) {
            if (line.empty() || IsJsonCommentLine(line)) continue;
            firstLineOfCurrent_ = lines.LineNo();
        }
        take(line);
    }
    if (linesOfCurrent_ == 0) return false;
    // The look-ahead runs only after a closing line; a "{" is kept as pending because the reader
    // has already consumed it, and any other line is dropped.
    while (closed && lines.HasNext()) {
        lines.ReadLine();
        std::string_view line = TrimRightView(lines.CurrentLine());
        if (line.empty() || IsJsonCommentLine(line)) continue;
        if (line == "{") {
            pendingLine_.assign(line);
            pendingLineNo_ = lines.LineNo();
            hasPending_ = true;
        }
        break;
    }
    ++objectsRead_;
    return true;
}

}  // namespace velmora
