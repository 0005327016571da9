/*
 * Recognizes comment lines for the JSON readers and repairs a whole-file text by its leading
 * characters, so that a second parse of a refused text can succeed.
 */
#include "rdf/json/UJsonUtil.h"

#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

bool IsJsonCommentLine(std::string_view line) {
    return StartsWith(line, "#") || StartsWith(line, "//") ||
           (StartsWith(line, "/*") && EndsWith(line, "*/"));
}

std::string CleanJsonText(const std::string& fileName) {
    std::string text = Trim(ReadWholeText(fileName));
    if (StartsWith(text, "{")) {
        std::string inner = Trim(TextAfter(text, "{"));
        if (StartsWith(inner, "[")) return DropTrailingChar(inner, '}');
        return text;
    }
    if (StartsWith(text, "data(")) return DropTrailingChar(TextAfter(text, "data("), ')');
    if (StartsWith(text, "#")) {
        // Each pass drops the first line and trims what is left; a text made only of "#" lines
        // ends as an empty string, because the last line has no newline after it.
        while (StartsWith(text, "#")) {
            std::size_t lf = text.find('\n');
            text = lf == std::string::npos ? std::string()
                                           : Trim(std::string_view(text).substr(lf + 1));
        }
        return text;
    }
    if (StartsWith(text, "[")) return text;
    // Example: the text var x = {"a":1} becomes {"a":1}, the part from the first "{" on.
    return "{" + TextAfter(text, "{");
}

}  // namespace velmora
