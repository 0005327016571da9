/*
 * Implements the shared helpers: a monotonic millisecond tick, elapsed-time and remaining-time
 * arithmetic for progress displays, case-insensitive expansion of date placeholders, UTF-8
 * code-point counting and slicing, and recovery of the message of the exception being handled. The
 * functions are independent, except that the one-argument ExpandDateMacros reads the local time
 * and hands it to the two-argument form.
 */
#include "engine/values/UConvertUtil.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <exception>

namespace velmora {

double NowTick() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string FormatElapsed(double milliseconds, bool withMilliseconds) {
    if (!(milliseconds > 0)) milliseconds = 0;  // also NaN
    auto total = static_cast<std::int64_t>(milliseconds);
    // llround rounds halves away from zero, so 1500 ms reads "00:00:02".
    if (!withMilliseconds) total = std::llround(milliseconds / 1000.0) * 1000;
    // Splits by integer division: 3725123.9 ms truncates to 3725123, which is 1 hour, 2 minutes, 5
    // seconds and 123 ms, giving "01:02:05.123".
    std::int64_t hours = total / 3600000;
    total -= hours * 3600000;
    std::int64_t minutes = total / 60000;
    total -= minutes * 60000;
    std::int64_t seconds = total / 1000;
    std::int64_t millis = total - seconds * 1000;
    if (withMilliseconds)
        return fmt::format("{:02}:{:02}:{:02}.{:03}", hours, minutes, seconds, millis);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

double EstimateRemaining(double done, double total, double elapsed) {
    if (done == 0 || total == 0) return 0;
    // done / total is the fraction finished: 25 of 100 in 30 s gives 30 / 0.25 - 30 = 90 s.
    return elapsed / (done / total) - elapsed;
}

std::string ExpandDateMacros(const std::string& text, const std::tm& when) {
    if (text.find('#') == std::string::npos) return text;
    struct Macro {
        const char* name;
        int value;
        int width;
    } const macros[] = {
        {"#yyyy#", when.tm_year + 1900, 4}, {"#mm#", when.tm_mon + 1, 2}, {"#dd#", when.tm_mday, 2},
        {"#hh#", when.tm_hour, 2},          {"#mi#", when.tm_min, 2},     {"#ss#", when.tm_sec, 2},
    };
    std::string result;
    result.reserve(text.size());
    // Matching runs on a lower-cased copy, while unmatched characters are copied from the
    // original, so the rest of the text keeps its case.
    std::string lower = LowerText(text);
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == '#') {
            for (const auto& m : macros) {
                std::string_view name(m.name);
                if (lower.compare(i, name.size(), name) == 0) {
                    // "{:0{}}" pads with zeros to the width, so March gives "03".
                    result += fmt::format("{:0{}}", m.value, m.width);
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) result += text[i++];
    }
    return result;
}

std::string ExpandDateMacros(const std::string& text) {
    if (text.find('#') == std::string::npos) return text;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ExpandDateMacros(text, local);
}

namespace {
bool IsContinuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx. Counting the other bytes counts code
    // points, so "é" (two bytes) counts 1.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::size_t CharCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::string_view FirstChars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i])) {
            // Cuts at the first byte of character count+1. A text with fewer characters is
            // returned whole.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::string_view LastChars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = text.size(); i > 0; --i) {
        if (!IsContinuation(text[i - 1])) {
            if (++seen == count) return text.substr(i - 1);
        }
    }
    return text;
}

std::string CurrentExceptionMessage() {
    try {
        // Rethrows the active exception to learn its type. Outside a catch block this calls
        // std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace velmora
