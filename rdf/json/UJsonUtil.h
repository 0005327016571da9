#pragma once
// Helpers of the JSON readers: comment lines and the clean-up of a text that a
// first parse refused.

#include <string>
#include <string_view>

namespace velmora {

// A line starting with "#" or "//", or starting with "/*" and ending with "*/".
// The line is tested as given (callers trim it as their layout rule says).
bool IsJsonCommentLine(std::string_view line);

// The file's text (decoded by its byte-order mark), trimmed, then repaired by
// its first character:
//  - "{": when the text after the first "{", trimmed, starts with "[", that text
//    without one trailing "}" (an array wrapped in braces); else unchanged;
//  - "data(": the text after "data(" without one trailing ")" (a JSONP wrapper);
//  - "#": leading "#" lines dropped, the rest trimmed after each;
//  - "[": unchanged;
//  - anything else: "{" followed by the text after the first "{".
// Throws std::system_error naming the path when the file cannot be read.
std::string CleanJsonText(const std::string& fileName);

}  // namespace velmora
