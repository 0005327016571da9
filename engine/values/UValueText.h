#pragma once
// Small tests and cuts on value texts, shared by the type sampling, the date and
// number recognisers and the statement builder. None of them reads the process
// locale: where a decimal separator matters it is passed in.

#include <string>
#include <string_view>

namespace velmora {

// True for "null" and "(null)" (case-sensitive).
bool IsNullWord(std::string_view text);

// A whole signed 32-bit / 64-bit decimal integer: optional "+" or "-", digits,
// nothing else (no blanks), within range.
bool IsInt32Text(std::string_view text);
bool IsInt64Text(std::string_view text);

// A whole decimal number written with `decimalSeparator`: optional sign, digits
// with at most one separator (at least one digit), optional exponent ("e" or
// "E", optional sign, digits). Leading and trailing blanks are allowed; no
// thousands separators, no "inf" or "nan".
bool IsDecimalText(std::string_view text, std::string_view decimalSeparator);

// The value read as a double with `decimalSeparator`; false when IsDecimalText
// does not hold.
bool ParseDecimalText(std::string_view text, std::string_view decimalSeparator, double& value);

// When text starts with `quote`: the part up to the closing quote, a doubled quote
// inside standing for one, whatever follows the closing quote dropped (an
// unterminated part runs to the end). Otherwise the text unchanged.
std::string DequoteValue(std::string_view text, char quote);

// ASCII upper case; other bytes (UTF-8 sequences) are kept.
std::string UpperText(std::string_view text);

// Replaces every occurrence of `from` (not empty) in text by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Replaces the first occurrence of `from` only.
std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to);

// True when text contains `part`.
inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace velmora
