/*
 * Chooses among three JSON object readers by sampling a file's first lines. It tests for one
 * object per line, then for objects spanning lines between brace lines, and otherwise falls back
 * to reading the whole file. CreateJsonReader runs the two tests in that order, each reopening the
 * file, so a file is read up to twice before its reader opens it.
 */
#include "rdf/json/UJsonFormatDetector.h"

#include "rdf/json/UJsonUtil.h"
#include "rdf/json/UMultipleLineJsonObjectReader.h"
#include "rdf/json/UOneLineJsonObjectReader.h"
#include "rdf/json/UWholeJsonObjectReader.h"
#include "text/UBlockTextReader.h"
#include "text/UStringUtil.h"

namespace velmora {

TJsonFormatDetector& TJsonFormatDetector::Instance() {
    // Built on first use and kept for the life of the process.
    static TJsonFormatDetector detector;
    return detector;
}

// Each test opens its own streaming line reader and lets it go at the end: the
// detector looks at a few lines and must not keep a whole document in memory.

bool TJsonFormatDetector::IsOneObjectPerLine(const std::string& fileName) {
    TBlockTextReader lines(kJsonLineReaderMemoryLimit);
    lines.Open(fileName);
    int objectLines = 0;
    // Comment lines are skipped without counting toward the five.
    while (objectLines < 5 && lines.HasNext()) {
        lines.ReadLine();
        std::string_view line = TrimView(lines.CurrentLine());
        if (IsJsonCommentLine(line)) continue;
        if (!StartsWith(line, "{") || !(EndsWith(line, "}") || EndsWith(line, "},"))) return false;
        ++objectLines;
    }
    // A file with no object lines, empty or all comments, also gives true, since 0 is not 1.
    return objectLines != 1;
}

bool TJsonFormatDetector::IsMultiLineObjects(const std::string& fileName) {
    TBlockTextReader lines(kJsonLineReaderMemoryLimit);
    lines.Open(fileName);
    int examined = 0;
    bool afterClose = false;  // the last non-comment line was "}" or "},"
    while (examined < 100 && lines.HasNext()) {
        lines.ReadLine();
        std::string_view line = TrimRightView(lines.CurrentLine());
        if (IsJsonCommentLine(line)) continue;
        ++examined;
        // Lines are only right-trimmed, so an indented first "{" fails this test.
        if (examined == 1 && line != "{") return false;
        if (afterClose) {
            // Empty lines still count toward the 100 examined. Example: "{", "\"a\": 1", "}", "",
            // "{" returns true at the fifth line.
            if (line.empty()) continue;
            if (line == "{") return true;
            afterClose = false;
        }
        if (line == "}" || line == "},") afterClose = true;
    }
    return false;
}

std::unique_ptr<TJsonObjectReader> CreateJsonReader(const std::string& fileName) {
    TJsonFormatDetector& detector = TJsonFormatDetector::Instance();
    if (detector.IsOneObjectPerLine(fileName))
        return std::make_unique<TOneLineJsonObjectReader>(fileName);
    if (detector.IsMultiLineObjects(fileName))
        return std::make_unique<TMultipleLineJsonObjectReader>(fileName);
    return std::make_unique<TWholeJsonObjectReader>(fileName);
}

}  // namespace velmora
