/*
 * Adapts the generic date format parser to MySQL's str_to_date. TranslateFormat turns format
 * tokens into MySQL codes, and TranslateFormatForSql also drops the parts str_to_date cannot read.
 * On the value side, NormalizeValue and RepairSpecialValue rewrite WorkValue to suit
 * CanonicalFormat, and both use RemoveZone. MonthNameFormats and AmPmFormats remember the formats
 * whose values carried local words, so later values of those formats are translated without
 * checking again.
 */
#include "mysql/write/UMysqlDateFormatParser.h"

#include "engine/values/UConvertUtil.h"
#include "engine/values/URegex.h"
#include "engine/values/UValueText.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

const TRegex& ZoneAtEnd() {
    // The pattern is an optional sign ('+', '-' or a literal '|'), hours 0 to 24, an optional
    // colon and optional minutes, anchored at the end. Because it is anchored, it can also match
    // the last digits of a time, which is why RemoveZone checks what stands before the match.
    static const TRegex zone(R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)");
    return zone;
}

bool IsDigitOrTimeMark(char c) {
    return (c >= '0' && c <= '9') || c == ':' || c == '.';
}

}  // namespace

TMysqlDateFormatParser::TMysqlDateFormatParser() {
    Build();
}

void TMysqlDateFormatParser::FillSpecialFormats() {
    for (const auto& format : CanonicalDateFormats())
        if (Contains(UpperText(format), "TZR")) SpecialFormats.Add(format);
    SpecialFormats.Add("yyyy-mm-dd hh24:mi:ss.fffffff");
    SpecialFormats.Add("yyyy/mm/dd AM hh:mi:ss");
    SpecialFormats.Add("yyyy-mm-dd AM hh:mi:ss");
    SpecialFormats.Add("dy, dd mon yyyy");
}

std::string TMysqlDateFormatParser::TranslateFormat(std::string_view format) const {
    static const char* const kCodes[][2] = {
        {"yyyy", "%Y"}, {"yy", "%y"}, {"mm", "%m"}, {"mon", "%M"}, {"dy", "%w"}, {"dd", "%d"},
        {"hh24", "%H"}, {"hh", "%h"}, {"mi", "%i"}, {"ss", "%s"},  {"AM", "%p"},
    };
    std::string text(format);
    // The order matters: "yyyy" goes before "yy", "mm" before "mon" can be reached, and "hh24"
    // before "hh". Otherwise a longer token would be eaten by a shorter one. For example,
    // "yyyy-mm-dd hh24:mi:ss" becomes "%Y-%m-%d %H:%i:%s".
    for (const auto& code : kCodes) text = ReplaceAll(text, code[0], code[1]);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A run of 'f' of any length becomes one "%f", so ".fffffff" turns into ".%f".
        if (text[i] == 'f') {
            while (i < text.size() && text[i] == 'f') ++i;
            out += "%f";
        } else {
            out += text[i++];
        }
    }
    // When the input already held "%f", the loop produced "%%f". Folding that back is what makes a
    // second translation change nothing.
    return ReplaceAll(out, "%%f", "%f");
}

std::string TMysqlDateFormatParser::TranslateFormatForSql(std::string_view format,
                                                          TFieldType fieldType) const {
    // Any format that mentions ISODATE, in any case, is read with one fixed layout. After the
    // removals below, that layout ends as "%Y-%m-%dT%H:%i:%s.%f".
    std::string text = Contains(UpperText(format), "ISODATE")
                           ? TranslateFormat("yyyy-mm-ddThh24:mi:ss.fffTZR")
                           : TranslateFormat(format);
    // "Excel DateTime" must be replaced before "Excel Date". Otherwise its prefix would be
    // rewritten first and leave "Time" behind.
    text = ReplaceAll(text, "Excel DateTime", "%Y-%m-%d %H:%i:%s");
    text = ReplaceAll(text, "Excel Date", "%Y-%m-%d");
    text = ReplaceAll(text, "Excel Time", "%H:%i:%s");
    // This matches RepairSpecialValue, which moves a leading AM/PM word behind the time in the
    // value.
    text = ReplaceAll(text, "%p %h:%i:%s", "%h:%i:%s %p");
    // " TZR" is removed before "TZR" so that the blank in front of the zone goes with it.
    for (const char* part : {" TZR", "TZR", "GMT,", "%w,", "%w "})
        text = ReplaceAll(text, part, "");
    return Trim(text);
}

// A zone is only taken off when it is signed or stands apart from the time: an
// unsigned run of digits right after the seconds or the fraction is part of
// them (a value whose zone was already removed must keep its fraction).
void TMysqlDateFormatParser::RemoveZone() {
    std::size_t start = 0, length = 0;
    if (ZoneAtEnd().Find(WorkValue, start, length)) {
        char first = WorkValue[start];
        bool signed_ = first == '+' || first == '-' || first == '|';
        // A signed match is always removed. An unsigned match is removed only at the start of the
        // value or after a character that is not a digit, ':' or '.'. For example, "10:20:30 0100"
        // loses "0100", and the trailing blank stays.
        if (signed_ || start == 0 || !IsDigitOrTimeMark(WorkValue[start - 1]))
            WorkValue.erase(start, length);
    }
    for (const char* word : {"GMT", "UTC"})
        if (EndsWith(WorkValue, word)) WorkValue = TextBefore(WorkValue, word);
}

void TMysqlDateFormatParser::RepairSpecialValue() {
    const std::string& f = CanonicalFormat;
    if (f == "yyyy-mm-dd hh24:mi:ss.fffffff") {
        // A seven-digit fraction is cut to six by dropping the last character: ".1234567" becomes
        // ".123456".
        if (!WorkValue.empty()) WorkValue.pop_back();
    } else if (f == "yyyy-mm-dd hh24:mi:ss.fffffff TZR") {
        // The zone and the blanks around it go first, so the character that pop_back removes is
        // the last fraction digit.
        RemoveZone();
        WorkValue = Trim(WorkValue);
        if (!WorkValue.empty()) WorkValue.pop_back();
    } else if (f == "yyyy/mm/dd AM hh:mi:ss" || f == "yyyy-mm-dd AM hh:mi:ss") {
        // "2020/01/31 PM 02:05:00" -> "2020/01/31 02:05:00 PM"
        std::size_t blank = WorkValue.find(' ');
        if (blank == std::string::npos) return;
        // Without a second blank, the word runs to the end of the value.
        std::size_t next = WorkValue.find(' ', blank + 1);
        std::string word = WorkValue.substr(
            blank + 1, next == std::string::npos ? std::string::npos : next - blank - 1);
        WorkValue = ReplaceFirst(WorkValue, " " + word, "") + " " + word;
    } else if (f == "dy mon dd hh24:mi:ss TZR yyyy") {
        // "Tue Mar 05 10:20:30 +0100 2019" -> "Tue Mar 05 10:20:30 2019 +0100"
        if (WorkValue.size() < 10) return;
        std::string year = WorkValue.substr(WorkValue.size() - 4);
        std::string rest = WorkValue.substr(0, WorkValue.size() - 5);
        std::string zone = rest.substr(rest.size() - 5);
        rest.erase(rest.size() - 5);
        // rest keeps its trailing blank, which separates the time from the year.
        WorkValue = rest + year + " " + zone;
    }
}

void TMysqlDateFormatParser::NormalizeValue() {
    const std::string& f = CanonicalFormat;
    if (MonthNameFormats.Contains(f) ||
        (Contains(UpperText(f), "MON") && LocaleTranslator->HasLocalMonth(WorkValue))) {
        MonthNameFormats.AddUnique(f);
        WorkValue = LocaleTranslator->TranslateMonths(WorkValue);
    }
    if (AmPmFormats.Contains(f) ||
        (Contains(f, "AM") && LocaleTranslator->HasLocalAmPm(WorkValue))) {
        AmPmFormats.AddUnique(f);
        WorkValue = LocaleTranslator->TranslateAmPm(WorkValue);
    }
    if (Contains(f, "ISODate")) {
        // Detection ignores case, so the wrapper is found ignoring case too.
        std::string upper = UpperText(WorkValue);
        std::size_t open = upper.find("ISODATE(\"");
        if (open != std::string::npos) {
            // 9 is the length of ISODATE(" , so from points just past the opening quote. If the
            // closing quote and parenthesis are missing, the value becomes empty.
            std::size_t from = open + 9;
            std::size_t close = upper.find("\")", from);
            WorkValue =
                close == std::string::npos ? std::string() : WorkValue.substr(from, close - from);
        }
    }
    if (Contains(f, "TZR") || Contains(f, "ISODate")) RemoveZone();
    if (Contains(f, "dy")) {
        // The weekday is cut off: "Tue, 05 Mar 2019" becomes "05 Mar 2019" with "dy,", and "Tue
        // Mar 05 ..." loses its first word otherwise.
        WorkValue =
            Contains(f, "dy,") ? Trim(TextAfter(WorkValue, ",")) : Trim(TextAfter(WorkValue, " "));
    }
}

}  // namespace velmora
