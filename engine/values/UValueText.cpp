/*
 * Checks and rewrites value texts with plain byte tests and std::from_chars, so no locale is read.
 * ParseDecimalText first runs IsDecimalText, then copies the trimmed text with the separator
 * turned into "." and plus signs dropped, the form from_chars takes. The two must therefore accept
 * the same texts.
 */
#include "engine/values/UValueText.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "engine/values/UNameList.h"

namespace velmora {

bool IsNullWord(std::string_view text) {
    return text == "null" || text == "(null)";
}

namespace {

template <class Int>
bool IsIntText(std::string_view text) {
    // std::from_chars takes no leading "+", so it is stripped here; without this check "+-1" would
    // pass as -1.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') return false;  // "+-1"
    }
    if (text.empty()) return false;
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An out-of-range value sets an error, and trailing bytes leave end short, so "2147483648"
    // fails the 32-bit test but passes the 64-bit one, while "12a" and " 12" fail both.
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    // Every byte up to space counts as blank, control bytes included; the unsigned cast keeps
    // UTF-8 bytes from counting.
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

bool IsInt32Text(std::string_view text) {
    return IsIntText<std::int32_t>(text);
}

bool IsInt64Text(std::string_view text) {
    return IsIntText<std::int64_t>(text);
}

bool IsDecimalText(std::string_view text, std::string_view decimalSeparator) {
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (!decimalSeparator.empty() && text.substr(i, n - i).starts_with(decimalSeparator)) {
        i += decimalSeparator.size();
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the separator count together, so ".5" and "5." pass, but "." or "-"
    // alone do not.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++expDigits;
        // An "e" needs digits after it: "1e" fails and "1e+3" passes.
        if (expDigits == 0) return false;
    }
    return i == n;
}

bool ParseDecimalText(std::string_view text, std::string_view decimalSeparator, double& value) {
    if (!IsDecimalText(text, decimalSeparator)) return false;
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    for (; i < n; ++i) {
        // With "," as the separator, " +1,5e3 " becomes "1.5e3" and reads as 1500; a value beyond
        // double range makes from_chars fail, so the result is false.
        if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
            plain += '.';
            // The loop's own ++i steps over the last byte of a multi-byte separator.
            i += decimalSeparator.size() - 1;
        } else if (text[i] != '+') {
            plain += text[i];
        }
    }
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return ec == std::errc() && end == plain.data() + plain.size();
}

std::string DequoteValue(std::string_view text, char quote) {
    if (text.empty() || text[0] != quote) return std::string(text);
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                out += quote;
                ++i;
                continue;
            }
            break;
        }
        out += text[i];
    }
    return out;
}

std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        // The search resumes after the replaced text, so `to` is never rescanned and matches do
        // not overlap: "aaa" with "aa" gets one replacement.
        pos = hit + from.size();
    }
    out.append(text, pos);
    return out;
}

std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to) {
    std::size_t hit = text.find(from);
    if (hit == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, hit));
    out.append(to);
    out.append(text.substr(hit + from.size()));
    return out;
}

}  // namespace velmora
