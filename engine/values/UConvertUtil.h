#pragma once
// Small helpers the conversion engine and the database layer share: time texts
// for progress displays, date placeholders in output file names, tick counts and
// the text trimming and case rules the engine's messages rely on.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include "text/UStringUtil.h"

namespace velmora {

// Milliseconds of a monotonic clock, with fraction. Only differences mean anything.
double NowTick();

// Elapsed-time text of `milliseconds` (negative counts as 0): whole hours, whole
// minutes, then seconds. With `withMilliseconds` "hh:mm:ss.zzz"; without, the total
// is first rounded to whole seconds, so 59.6 s reads "00:01:00", never "00:00:60".
// Hours are not capped: 100 hours read "100:00:00".
std::string FormatElapsed(double milliseconds, bool withMilliseconds);

// Time still needed when `done` of `total` took `elapsed`: elapsed / (done / total)
// - elapsed. 0 when done or total is 0.
double EstimateRemaining(double done, double total, double elapsed);

// Replaces, ignoring case, "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#" by the
// year (4 digits), month, day, hour, minute and second (2 digits each) of `when`.
// A text without "#" is returned as it is.
std::string ExpandDateMacros(const std::string& text, const std::tm& when);
// The same with the current local time.
std::string ExpandDateMacros(const std::string& text);

// Number of characters (UTF-8 code points) of a text.
std::size_t CharCount(std::string_view text);

// The first / last `count` characters (code points) of a UTF-8 text.
std::string_view FirstChars(std::string_view text, std::size_t count);
std::string_view LastChars(std::string_view text, std::size_t count);

// Message of the exception being handled (inside a catch block); "Unknown error"
// for exceptions that are not std::exception.
std::string CurrentExceptionMessage();

}  // namespace velmora
