#pragma once
// Recognition of the format of one date or time text.
//
// The format table is an ordered list of 88 (regular expression, format name)
// pairs: 85 canonical formats written in the token notation below, then the
// three spreadsheet serial-number forms ("Excel Time", "Excel Date", "Excel
// DateTime"; days since 30 December 1899, the fraction being the time of day).
// The first expression that matches decides, so the order matters: 05/06/2020
// reads as "mm/dd/yyyy", 25/06/2020 falls through to "dd/mm/yyyy".
//
// Token notation of a canonical format: "yyyy", "yy" (year), "mm" (month number),
// "mon" (month name), "dd" (day), "dy" (weekday name), "hh24", "hh" (hour), "mi",
// "ss", a run of n "f" (fraction with n digits), "AM" (AM/PM word), "TZR" (zone
// offset), and the literal words "GMT", "UTC", "T", "Z"; anything else stands
// for itself.
//
// The expressions are compiled once per process and shared by every detector.

#include <string>
#include <string_view>
#include <vector>

#include "engine/values/UNameList.h"

namespace velmora {

// The answer of Detect when no expression matches.
inline constexpr std::string_view kCannotDetect = "Cannot Detect";

struct TDateFormatEntry {
    std::string Expression;  // Perl-compatible, anchored
    std::string Name;        // canonical format or serial-number form
};

// The 88 pairs, in matching order.
const std::vector<TDateFormatEntry>& DateFormatTable();

// The 85 canonical format names, in table order.
const std::vector<std::string>& CanonicalDateFormats();

// The expression of a canonical format, built token by token from "^" to "$",
// with the exceptions the table needs (two-digit month and day in the compact
// forms, the century-checked "yyyymmdd", the unanchored "ISODate").
std::string DateFormatExpression(std::string_view format);

// Token expression -> token name ("(\d{4})" -> "YEAR_4_REG", ...), the 14 rows
// used when a matched value is taken apart.
const TNameValueList& DateTokenNames();

class TDateFormatDetector {
public:
    // The value is trimmed (characters up to the blank) and upper-cased; a
    // leading double-quoted part, then a single-quoted one, is unwrapped. The
    // name of the first matching format; kCannotDetect when none matches.
    std::string Detect(std::string_view value) const;
    // Whether the value (made ready as Detect does) matches the expression of
    // the format named, which Detect gave for an earlier value: one
    // expression instead of the table's.
    bool HasFormat(std::string_view value, std::string_view format) const;

private:
    static std::string Normalised(std::string_view value);
};

}  // namespace velmora
