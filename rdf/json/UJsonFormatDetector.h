#pragma once
// Recognises the layout of a JSON file from its first lines, and creates the
// reader for that layout.

#include <memory>
#include <string>

#include "rdf/json/UJsonObjectReader.h"

namespace velmora {

class TJsonFormatDetector {
public:
    // The process-wide detector.
    static TJsonFormatDetector& Instance();

    // Up to 5 non-comment lines, trimmed: false at the first one that does not
    // start with "{" or does not end with "}" or "},"; otherwise true unless
    // exactly one such line was seen (a one-line document is read whole).
    bool IsOneObjectPerLine(const std::string& fileName);
    // Up to 100 non-comment lines, right-trimmed: the first must be exactly "{",
    // and somewhere a line "}" or "}," must be followed (after empty and comment
    // lines) by a line "{".
    bool IsMultiLineObjects(const std::string& fileName);

private:
    TJsonFormatDetector() = default;
};

// A one-line reader when the file has one object per line, else a multiple-line
// reader when its objects span lines, else a whole-file reader. The reader has
// read and parsed its first object; its errors propagate.
std::unique_ptr<TJsonObjectReader> CreateJsonReader(const std::string& fileName);

}  // namespace velmora
