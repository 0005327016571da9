/*
 * Detects the date format of a value or a sample column and rewrites values for the database.
 * Build fills the lookup lists, and detection asks the detector object. NormalizeDateValue
 * resolves the given format to a canonical one, runs RepairSpecialValue or ConvertSerialNumber,
 * then NormalizeValue, all on WorkValue. InputFormat, CanonicalFormat and WorkValue hold the state
 * of that one call.
 */
#include "engine/values/UDateFormatParser.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "engine/values/UConvertError.h"
#include "engine/values/UValueText.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {

constexpr std::string_view kDefaultCanonical = "yyyy-mm-dd hh24:mi:ss";

// The range of dates a serial number may stand for: 0001-01-01 to 9999-12-31.
constexpr double kMinSerial = -693593.0;
// The range check below is x < kMaxSerial, so 2958466 itself is refused; serial 0 is 1899-12-30.
constexpr double kMaxSerial = 2958466.0;

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // Counting from 0000-03-01 puts the leap day at the end of each year. An era is a 400-year
    // cycle of 146097 days, rounded down for negative counts. Example: z = 0 gives era 4, doe
    // 135080, yoe 369, doy 306 and mp 10, so 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsEmptyOrNA(std::string_view text) {
    return text.empty() || SameTextIgnoringCase(text, "N/A");
}

// Position of the last row whose text at `column` passes `keep`; -1 when none.
template <class Keep>
int LastRowWith(const TSampleRows& sample, int column, Keep keep) {
    // Scans from the end, so the first hit is the last qualifying row; rows too short to hold the
    // column are passed over.
    for (int r = static_cast<int>(sample.size()) - 1; r >= 0; --r) {
        const auto& row = sample[r];
        if (column < static_cast<int>(row.size()) && keep(row[column])) return r;
    }
    return -1;
}

bool ColumnInSample(const TSampleRows& sample, int column) {
    return !sample.empty() && column >= 0 && column < static_cast<int>(sample.front().size());
}

}  // namespace

TDateFormatParser::TDateFormatParser()
    : Detector(std::make_unique<TDateFormatDetector>()),
      LocaleTranslator(std::make_unique<TDateLocaleTranslator>()),
      DecimalSeparator(LocaleDecimalSeparator()) {
    Build();
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::Build() {
    TokenNames = DateTokenNames();
    FormatRegex.Clear();
    for (const auto& entry : DateFormatTable()) FormatRegex.Add(entry.Name, entry.Expression);
    TranslatedFormats.Clear();
    // A translated format enters FormatChoices only at its first appearance, while SetValue lets
    // TranslatedFormats keep the canonical format of its last appearance.
    FormatChoices.assign(1, "Auto Detect");
    for (const auto& format : CanonicalDateFormats()) {
        std::string translated = TranslateFormat(format);
        if (!TranslatedFormats.HasName(translated)) FormatChoices.push_back(translated);
        TranslatedFormats.SetValue(translated, format);
    }
    SpecialFormats.Clear();
    FillSpecialFormats();
}

std::string TDateFormatParser::TranslateFormat(std::string_view format) const {
    return std::string(format);
}

std::string TDateFormatParser::TranslateFormatForSql(std::string_view format,
                                                     TFieldType fieldType) const {
    return std::string(format);
}

std::string TDateFormatParser::DetectAndTranslate(std::string_view value) {
    std::string format = TranslateFormat(DetectFormat(value));
    if (SameTextIgnoringCase(format, kCannotDetect)) return DefaultFormat();
    return format;
}

void TDateFormatParser::ResetCaches() {
    MonthNameFormats.Clear();
    AmPmFormats.Clear();
}

std::string TDateFormatParser::DefaultFormat() const {
    return TranslateFormat(kDefaultCanonical);
}

std::string TDateFormatParser::DetectFormat(std::string_view value) {
    ResetCaches();
    return Detector->Detect(value);
}

// Every earlier row would be overwritten by the last one, so only the last
// qualifying text is looked at.
std::string TDateFormatParser::DetectColumnByLastValue(const TSampleRows& sample, int column) {
    if (!ColumnInSample(sample, column)) return "CANNOT DETECT";
    int row = LastRowWith(sample, column, [](const std::string& t) { return !t.empty(); });
    if (row < 0) return "CANNOT DETECT";
    return DetectFormat(sample[row][column]);
}

std::string TDateFormatParser::DetectColumnWithDefault(const TSampleRows& sample, int column) {
    std::string result = DefaultFormat();
    if (!ColumnInSample(sample, column)) return result;
    int row = LastRowWith(sample, column, [](const std::string& t) { return !IsEmptyOrNA(t); });
    if (row >= 0) result = DetectFormat(sample[row][column]);
    if (SameTextIgnoringCase(result, kCannotDetect)) result = DefaultFormat();
    // Only a detected answer is canonical and needs translating; the default is already
    // translated.
    if (result != DefaultFormat()) result = TranslateFormat(result);
    return result;
}

std::string TDateFormatParser::NormalizeDateValue(std::string_view value, std::string_view format) {
    // WorkValue is set before the empty check, so an empty value leaves WorkValue empty and the
    // other state fields as the previous call left them.
    WorkValue = std::string(value);
    if (value.empty()) return {};
    InputFormat = std::string(format);
    // The per-record keyword (any case) asks the detector directly, without the cache reset that
    // DetectFormat does; a translated format maps back to its canonical one; anything else is used
    // as given.
    if (SameTextIgnoringCase(format, "detect per record"))
        CanonicalFormat = Detector->Detect(value);
    else if (const std::string* canonical = TranslatedFormats.Find(format))
        CanonicalFormat = *canonical;
    else
        CanonicalFormat = std::string(format);

    if (SpecialFormats.Contains(CanonicalFormat))
        RepairSpecialValue();
    else if (CanonicalFormat == "Excel DateTime" || CanonicalFormat == "Excel Date" ||
             CanonicalFormat == "Excel Time")
        ConvertSerialNumber();
    NormalizeValue();
    return WorkValue;
}

void TDateFormatParser::ConvertSerialNumber() {
    double x = 0;
    // Detection only recognises "." as the separator, so a value it found is
    // read with "." too when the locale's separator differs.
    if (!ParseDecimalText(WorkValue, DecimalSeparator, x) && !ParseDecimalText(WorkValue, ".", x))
        x = 0;
    // The negated test also refuses NaN. Text that neither separator can read became 0 above and
    // passes, giving 00:00:00.
    if (!(x >= kMinSerial && x < kMaxSerial))
        throw TConvertError(fmt::format("Date serial number out of range: {}", WorkValue));

    double days = std::trunc(x);
    // Example: 43831.5 gives days 43831 and millis 43200000, that is 12:00:00. For negative
    // serials the absolute value of the fraction is used.
    auto millis = static_cast<std::int64_t>(std::llround(std::fabs(x - days) * 86400000.0));
    auto wholeDays = static_cast<std::int64_t>(days);
    // Example: 1.99999999999 rounds to 86400000 ms, so the time becomes 00:00:00 and the day count
    // becomes 2.
    if (millis >= 86400000) {  // rounding reached midnight
        millis -= 86400000;
        wholeDays += x < 0 ? -1 : 1;
    }
    const int hh = static_cast<int>(millis / 3600000);
    const int mi = static_cast<int>(millis / 60000 % 60);
    const int ss = static_cast<int>(millis / 1000 % 60);
    if (x < 1) {
        WorkValue = fmt::format("{:02}:{:02}:{:02}", hh, mi, ss);
        return;
    }
    int year = 0, month = 0, day = 0;
    // Continuing 43831.5: 43831 - 25569 = 18262 days after 1970-01-01 is 2020-01-01, and the '.'
    // in the text gives 2020-01-01 12:00:00.
    CivilFromDays(wholeDays - 25569, year, month, day);  // 1899-12-30 is day -25569
    if (Contains(WorkValue, "."))
        WorkValue =
            fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hh, mi, ss);
    else
        WorkValue = fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

}  // namespace velmora
