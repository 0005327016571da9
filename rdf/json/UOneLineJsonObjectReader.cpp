/*
 * Reads a file with one JSON object per line through a line reader opened lazily in the detected
 * encoding. Prepare counts the leading comment lines for the estimate and rewinds. The constructor
 * then parses the first object, saves the line position and releases the reader, which Lines
 * reopens and advances when reading resumes.
 */
#include "rdf/json/UOneLineJsonObjectReader.h"

#include "rdf/json/UJsonUtil.h"
#include "text/UBlockTextReader.h"
#include "text/UCharsetUtil.h"
#include "text/UFileLineCountCache.h"
#include "text/UStringUtil.h"

namespace velmora {

TOneLineJsonObjectReader::TOneLineJsonObjectReader(std::string fileName)
    : TJsonObjectReader(std::move(fileName)) {
    Prepare();
    // After ReadNext, the reader's line number is that of the object's own line, so parse errors
    // point at it.
    if (ReadNext()) ParseObjectText(currentText_, CurrentLineNo());
    linesRead_ = CurrentLineNo();
    lineReader_.reset();
}

TOneLineJsonObjectReader::~TOneLineJsonObjectReader() = default;

TBlockTextReader& TOneLineJsonObjectReader::Lines() {
    if (!lineReader_) {
        auto reader = std::make_unique<TBlockTextReader>(kJsonLineReaderMemoryLimit);
        reader->Open(fileName_);
        reader->SetEncodingName(DetectEncoding(fileName_));
        for (std::int64_t i = 0; i < linesRead_ && reader->HasNext(); ++i) reader->ReadLine();
        lineReader_ = std::move(reader);
    }
    return *lineReader_;
}

void TOneLineJsonObjectReader::Prepare() {
    TBlockTextReader& lines = Lines();
    leadingCommentLines_ = 0;
    while (lines.HasNext()) {
        lines.ReadLine();
        if (!IsJsonCommentLine(TrimView(lines.CurrentLine()))) break;
        ++leadingCommentLines_;
    }
    // Example: 500 lines with 3 leading comment lines give an estimate of 497.
    estimatedObjectCount_ =
        ClampToInt(TFileLineCountCache::GetLineCount(fileName_) - leadingCommentLines_);
    Reset();
}

std::int64_t TOneLineJsonObjectReader::CurrentLineNo() const {
    return lineReader_ ? lineReader_->LineNo() : linesRead_;
}

void TOneLineJsonObjectReader::Reset() {
    objectsRead_ = 0;
    currentText_.clear();
    linesRead_ = 0;
    if (lineReader_) lineReader_->Reset();
}

bool TOneLineJsonObjectReader::ReadNext() {
    TBlockTextReader& lines = Lines();
    while (lines.HasNext()) {
        lines.ReadLine();
        std::string_view line = TrimView(lines.CurrentLine());
        // Comment lines are skipped only before the first object; later ones are returned as
        // object text, and an empty line, not being a comment, is returned too.
        if (objectsRead_ == 0 && IsJsonCommentLine(line)) continue;
        currentText_.assign(line);
        ++objectsRead_;
        return true;
    }
    currentText_.clear();
    return false;
}

}  // namespace velmora
