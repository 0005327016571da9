#include "engine/values/UColumnTypeSampler.h"

#include "engine/values/UConvertUtil.h"
#include "engine/values/UDateFormatDetector.h"
#include "engine/values/UValueText.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// A format a created table can hold a column of: not the spreadsheet serial
// numbers, and not the bare digit forms that read numbers as dates.
bool UsableDateFormat(const std::string& format) {
    return format != kCannotDetect && format.find("Excel") == std::string::npos &&
           format != "yyyymm" && format != "yymmdd";
}

}  // namespace

void TColumnTypeSampler::Add(std::string_view value) {
    auto chars = static_cast<std::int64_t>(CharCount(value));
    if (chars > longest_) longest_ = chars;
    if (value.empty() || SameTextIgnoringCase(value, "N/A")) return;
    tested_ = true;
    if (integer_) integer_ = IsInt32Text(value);
    if (decimal_) decimal_ = IsDecimalText(value, ".") || IsInt64Text(value);
    if (!date_) return;
    // The first value decides the format; every later one must have it.
    if (dateFormat_.empty()) {
        dateFormat_ = TDateFormatDetector().Detect(value);
        date_ = UsableDateFormat(dateFormat_);
        return;
    }
    date_ = TDateFormatDetector().HasFormat(value, dateFormat_);
}

TFieldType TColumnTypeSampler::Type() const {
    if (longest_ > 255) return TFieldType::Memo;
    if (!tested_) return TFieldType::String;
    if (date_ && !dateFormat_.empty())
        return dateFormat_.find("ff") != std::string::npos ? TFieldType::TimeStamp
                                                           : TFieldType::DateTime;
    if (integer_) return TFieldType::Integer;
    if (decimal_) return TFieldType::Float;
    return TFieldType::String;
}

}  // namespace velmora
