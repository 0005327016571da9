#pragma once
// String-cutting helpers from which the line parsers compose their term
// splitting. Texts are UTF-8; separators are matched byte-wise, which for valid
// UTF-8 separators lands on character boundaries. Every helper returns a fresh
// string, so passing temporaries is safe.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Text before the first occurrence of separator; empty when it does not occur.
std::string TextBefore(std::string_view text, std::string_view separator);

// Text after the first occurrence of separator; empty when it does not occur.
std::string TextAfter(std::string_view text, std::string_view separator);

// TextBefore(TextAfter(text, left), right).
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right);

// Text after the last occurrence of c; the whole text when c does not occur.
std::string TextAfterLast(std::string_view text, char c);

// text without its last character when that character is c; otherwise unchanged.
std::string DropTrailingChar(std::string_view text, char c);

// Removes the quote from a literal as written, without interpreting escapes:
//  - a text starting with quote yields the quoted part up to the closing quote
//    (a doubled quote stands for one; whatever follows the closing quote is
//    dropped); when that part is empty or unterminated and the text does not end
//    with quote, the text is kept as it is;
//  - then a lone leading or lone trailing quote is dropped;
//  - a result of exactly two quotes becomes empty.
std::string Dequote(std::string_view text, char quote);

// Empties list, trims text, then appends the pieces between the separators in
// order. The last piece is always appended, so an empty text gives one empty
// piece. The pieces themselves are not trimmed.
void SplitText(std::string_view text, char separator, std::vector<std::string>& list);

// True when "\w+([-+.']\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*" matches anywhere in
// text, \w being an ASCII letter, digit or underscore.
bool IsEmailLike(std::string_view text);

// Trimming removes leading and/or trailing bytes whose code is 32 or below
// (spaces and control characters); bytes of multi-byte characters are >= 0x80
// and never removed.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// The same cuts as views into text, for hot loops.
std::string_view TrimView(std::string_view text);
std::string_view TrimRightView(std::string_view text);

// Case-sensitive prefix and suffix tests.
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// ASCII letters lower-cased; other bytes (UTF-8 sequences) are kept.
std::string LowerText(std::string_view text);
// ASCII case-insensitive equality; bytes of multi-byte characters compare exactly.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Quotes a word for sh: between single quotes, an embedded one written '\''.
std::string ShellQuote(std::string_view word);

// A value or statement as a log line may quote it: whole up to `limit` bytes,
// else its first bytes (cut at a character boundary) and "... (N bytes)".
inline constexpr std::size_t kLogExcerptBytes = 300;
std::string LogExcerpt(std::string_view text, std::size_t limit = kLogExcerptBytes);

}  // namespace velmora
