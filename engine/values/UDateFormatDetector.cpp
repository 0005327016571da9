/*
 * Recognises the date or time format of a text value by matching it against a table of regular
 * expressions, one per named format. DateFormatExpression translates each canonical format token
 * by token into an anchored expression, and three spreadsheet-serial patterns are appended last.
 * The table and its compiled expressions are built once, on first use, and stay index-parallel.
 * Detect normalises the value and returns the name of the first matching entry, so table order
 * settles ambiguity. HasFormat tests a value against one named entry only.
 */
#include "engine/values/UDateFormatDetector.h"

#include <fmt/format.h>

#include "engine/values/URegex.h"
#include "engine/values/UValueText.h"

namespace velmora {

namespace {

// Order matters because Detect stops at the first match: "03/04/2020" reads as "mm/dd/yyyy", while
// "13/04/2020" fails that month pattern and falls through to "dd/mm/yyyy".
const char* const kCanonicalFormats[] = {
    "dd/mon/yyyy:hh24:mi:ss TZR",
    "mon dd yyyy hh:miAM",
    "mm/dd/yyyy",
    "yyyy.mm.dd",
    "dd/mm/yyyy",
    "dd.mm.yyyy",
    "dd-mm-yyyy",
    "dd mon yyyy",
    "mon dd, yyyy",
    "hh24:mi:ss",
    "mon dd yyyy hh:mi:ss:fffAM",
    "mm-dd-yyyy",
    "yyyy/mm/dd",
    "yyyymmdd",
    "yyyymmddhh24miss",
    "dd mon yyyy hh24:mi:ss:fff",
    "hh24:mi:ss:fff",
    "hh24:mi:ss AM",
    "yyyy-mm-dd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi",
    "yyyymmdd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi:ss.f",
    "yyyy-mm-dd hh24:mi:ss.ff",
    "yyyy-mm-dd hh24:mi:ss.fff",
    "yyyy-mm-ddThh24:mi:ss.fff",
    "yyyy.mm.dd hh24:mi:ss.fff",
    "yyyy mm dd hh24:mi:ss",
    "mm/dd/yy",
    "yy.mm.dd",
    "dd/mm/yy",
    "dd.mm.yy",
    "dd-mm-yy",
    "dd mon yy",
    "mon dd, yy",
    "mm-dd-yy",
    "yy/mm/dd",
    "yymmdd",
    "yyyymm",
    "yyyy-mm",
    "mm/dd/yy hh:mi:ss AM",
    "yyyy-mm-dd",
    "dd/mm/yyyy hh24:mi:ss",
    "mm.dd.yyyy hh24.mi.ss",
    "yyyy/mm/dd hh24:mi",
    "dd/mm/yyyy hh24:mi",
    "dd-mon-yy",
    "yyyy/mm/dd AM hh:mi:ss",
    "yyyy-mm-dd AM hh:mi:ss",
    "yyyy-mm-dd-hh24.mi.ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.ffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
    "yyyy-mm-dd hh24:mi:ss.ffffffTZR",
    "dy, dd mon yyyy",
    "dy, dd mon yyyy hh24:mi:ss TZR",
    "dy mon dd yyyy hh24:mi:ss GMTTZR",
    "dy mon dd hh24:mi:ss TZR yyyy",
    "ISODate",
    "yyyy-mm-dd hh24:mi:ssTZR",
    "yyyy-mm-dd hh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ssZ",
    "yyyy-mm-ddThh24:mi:ss.fffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffff",
    "yyyy-mm-ddThh24:mi:ss",
    "yyyy-mm-ddThh24:mi:ssTZR",
    "yyyy-mm-ddThh24:mi:ss.fffTZR",
    "dd.mm.yyyy.",
    "dd.mm.yyyy. hh24:mi:ss",
    "dd.mm.yyyy hh24:mi:ss",
    "yyyy/mm/dd hh24:mi:ss",
    "mm/dd/yy hh24:mi:ss",
    "dd-mm-yy hh24:mi",
    "mm/dd/yyyy hh:mi:ss AM",
    "dd/mm/yyyy hh:mi:ss AM",
    "mm/dd/yy hh:mi AM",
    "dd/mm/yyyy hh24.mi",
    "yyyy_mm_dd_hh24:mi:ss",
    "yyyy_mm_dd hh24:mi:ss",
    "yyyy_mm_dd hh24_mi_ss",
    "yyyy:mm:dd",
    "yyyy:mm:dd hh24:mi:ss",
    "yyyy:mm:dd hh24:mi:ssTZR",
    "yyyy-mm-dd hh24:mi:ss UTC",
};

// Each token pattern captures one field. Month and day accept one or two digits, and their "2"
// variants insist on two. kMonthWord and kAmPm accept any run, even an empty one, of characters
// other than digits and blanks (kMonthWord also excludes '-' and backslash), so no word is checked
// against a list.
constexpr std::string_view kYear4 = R"((\d{4}))";
constexpr std::string_view kYear2 = R"((\d{2}))";
constexpr std::string_view kMonth = R"((1[0-2]|0?[0-9]))";
constexpr std::string_view kMonth2 = R"((1[0-2]|0[0-9]))";
constexpr std::string_view kMonthWord = R"(([^\d\s\-\\]*))";
constexpr std::string_view kDay = R"(([1|2][0-9]|3[0-1]|0?[0-9]))";
constexpr std::string_view kDay2 = R"(([1|2][0-9]|3[0-1]|0[0-9]))";
constexpr std::string_view kHour = R"((2[0-4]|1[0-9]|0?[0-9]))";
constexpr std::string_view kMinute = R"(([0-5]?[0-9]))";
constexpr std::string_view kSecond = R"((0?[0-9]|[1-5][0-9]))";
constexpr std::string_view kAmPm = R"(([^\d\s]*))";
// An optionally signed hour offset with an optional colon and minutes, such as "+02:00" or "-5".
constexpr std::string_view kZone = R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)";

// Formats whose month and day must have two digits: without separators a
// one-digit month would make the split ambiguous.
bool NeedsTwoDigitMonthAndDay(std::string_view format) {
    // "yyyy-mm" has a separator yet is listed as well, so "2020-1" does not match it.
    return format == "yyyymmddhh24miss" || format == "yyyymmdd hh24:mi:ss" || format == "yymmdd" ||
           format == "yyyymm" || format == "yyyy-mm";
}

// Canonical entries come first and spreadsheet-serial entries last, so a canonical format wins
// whenever both match. A bare run of one to five digits, such as "2020", reaches "Excel Date".
std::vector<TDateFormatEntry> BuildTable() {
    std::vector<TDateFormatEntry> table;
    for (const char* format : kCanonicalFormats)
        table.push_back({DateFormatExpression(format), format});
    table.push_back({R"(^0\.(\d*)$)", "Excel Time"});
    table.push_back({R"(^(\d{1,5})$)", "Excel Date"});
    table.push_back({R"(^(\d{1,5})\.(\d*)$)", "Excel DateTime"});
    return table;
}

struct CompiledTable {
    std::vector<TRegex> Expressions;  // parallel to DateFormatTable()
    CompiledTable() {
        // Built from DateFormatTable() in its order, so Expressions[k] is the compiled pattern of
        // entry k, and patterns are compiled once rather than on each call.
        for (const auto& entry : DateFormatTable()) Expressions.emplace_back(entry.Expression);
    }
};

const CompiledTable& Compiled() {
    // A function-local static, so it is compiled once on the first call, even with concurrent
    // first callers.
    static const CompiledTable compiled;
    return compiled;
}

}  // namespace

const std::vector<TDateFormatEntry>& DateFormatTable() {
    static const std::vector<TDateFormatEntry> table = BuildTable();
    return table;
}

const std::vector<std::string>& CanonicalDateFormats() {
    // Names only, without the spreadsheet-serial entries that BuildTable appends.
    static const std::vector<std::string> formats(std::begin(kCanonicalFormats),
                                                  std::end(kCanonicalFormats));
    return formats;
}

std::string DateFormatExpression(std::string_view format) {
    // The year must start with 19 or 20, and month and day need two digits: "20200131" matches,
    // "12345678" does not.
    if (format == "yyyymmdd") return R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)";
    // There is no "$": any normalised value that begins with ISODATE matches.
    if (format == "ISODate") return "^ISODATE";
    const bool twoDigits = NeedsTwoDigitMonthAndDay(format);
    // For example, "dd.mm.yyyy" becomes "^" + day + "\." + month + "\." + four-digit year + "$".
    std::string out = "^";
    std::size_t i = 0;
    // Where one token is a prefix of another, the longer is tried first ("yyyy" before "yy",
    // "hh24" before "hh"), so "hh24" does not become an hour followed by a literal "24".
    auto at = [&](std::string_view token) { return format.substr(i).starts_with(token); };
    while (i < format.size()) {
        if (at("yyyy")) {
            out += kYear4;
            i += 4;
        } else if (at("yy")) {
            out += kYear2;
            i += 2;
        } else if (at("mon")) {
            out += kMonthWord;
            i += 3;
        } else if (at("mm")) {
            out += twoDigits ? kMonth2 : kMonth;
            i += 2;
        } else if (at("mi")) {
            out += kMinute;
            i += 2;
        } else if (at("dy")) {
            out += R"(\w{3})";
            i += 2;
        } else if (at("dd")) {
            out += twoDigits ? kDay2 : kDay;
            i += 2;
        } else if (at("hh24")) {
            out += kHour;
            i += 4;
        } else if (at("hh")) {
            out += kHour;
            i += 2;
        } else if (at("ss")) {
            out += kSecond;
            i += 2;
        } else if (format[i] == 'f') {
            std::size_t run = 0;
            while (i < format.size() && format[i] == 'f') ++i, ++run;
            out += run == 1 ? std::string(R"((\d))") : fmt::format(R"((\d{{{}}}))", run);
        } else if (at("AM")) {
            out += kAmPm;
            i += 2;
        } else if (at("TZR")) {
            out += kZone;
            i += 3;
        } else if (at("GMT") || at("UTC")) {
            out += "(" + std::string(format.substr(i, 3)) + ")";
            i += 3;
        } else if (format[i] == ' ') {
            out += R"(\s+)";
            ++i;
        } else if (format[i] == '.') {
            out += R"(\.)";
            ++i;
        } else {
            out += format[i++];
        }
    }
    out += "$";
    return out;
}

const TNameValueList& DateTokenNames() {
    // Maps each token pattern, keyed by its exact text, back to a name. The fraction names cover
    // runs of 3, 6, 7 and 9 digits only, the groups DateFormatExpression writes for "fff",
    // "ffffff", "fffffff" and "fffffffff".
    static const TNameValueList names = [] {
        TNameValueList list(true);
        list.Add(std::string(kYear4), "YEAR_4_REG");
        list.Add(std::string(kYear2), "YEAR_2_REG");
        list.Add(std::string(kMonth), "MONTH_D_REG");
        list.Add(std::string(kMonth2), "MONTH_D_2_REG");
        list.Add(std::string(kMonthWord), "MONTH_W_REG");
        list.Add(std::string(kDay), "DAY_REG");
        list.Add(std::string(kDay2), "DAY_2_REG");
        list.Add(std::string(kHour), "HOUR_REG");
        list.Add(std::string(kMinute), "MINUTE_REG");
        list.Add(std::string(kSecond), "SECOND_REG");
        list.Add(R"((\d{3}))", "F3_REG");
        list.Add(R"((\d{6}))", "F6_REG");
        list.Add(R"((\d{7}))", "F7_REG");
        list.Add(R"((\d{9}))", "F9_REG");
        return list;
    }();
    return names;
}

std::string TDateFormatDetector::Normalised(std::string_view value) {
    // Upper-casing lets the literal letters of the patterns (T, Z, ISODATE) match values written
    // in any case.
    std::string s = UpperText(value);
    // Trim: every character up to the blank, control characters included.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    s = s.substr(b, e - b);
    s = DequoteValue(s, '"');
    return DequoteValue(s, '\'');
}

std::string TDateFormatDetector::Detect(std::string_view value) const {
    const std::string s = Normalised(value);
    const auto& table = DateFormatTable();
    const auto& expressions = Compiled().Expressions;
    // The first entry in table order whose pattern matches names the format. kCannotDetect is
    // returned when none does.
    for (std::size_t k = 0; k < table.size(); ++k)
        if (expressions[k].IsMatch(s)) return table[k].Name;
    return std::string(kCannotDetect);
}

bool TDateFormatDetector::HasFormat(std::string_view value, std::string_view format) const {
    const auto& table = DateFormatTable();
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k].Name == format) return Compiled().Expressions[k].IsMatch(Normalised(value));
    return false;
}

}  // namespace velmora
