#pragma once
// The general date format parser: detection of a value's or a sample column's
// format, the list of formats a user may pick from, and the rewriting of a
// value so that the database reads it with the chosen format. Database kinds
// derive from it (TMysqlDateFormatParser) to translate formats into their own
// notation and to repair value shapes their date functions cannot read.
//
// A parser is created per table structure and used by one thread at a time:
// NormalizeDateValue keeps the state of the value being rewritten, and the two
// caches (formats known to carry local month names / AM-PM words) live until
// ResetCaches.
//
// Derived classes must call Build() at the end of their constructor, so that the
// format lists are made with their own TranslateFormat and special formats (a
// base constructor cannot reach the derived overrides).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/values/UDateFormatDetector.h"
#include "engine/values/UDateLocaleTranslator.h"
#include "engine/values/UFieldType.h"
#include "engine/values/UNameList.h"

namespace velmora {

using TSampleRows = std::vector<std::vector<std::string>>;

class TDateFormatParser : public TObject {
public:
    // Reads the user's locale (month and AM/PM words, decimal separator).
    TDateFormatParser();
    ~TDateFormatParser() override;

    // Fills SpecialFormats (general parser: none).
    virtual void FillSpecialFormats() {}
    // Repairs WorkValue for a CanonicalFormat listed in SpecialFormats.
    virtual void RepairSpecialValue() {}
    // Final rewriting of WorkValue for CanonicalFormat.
    virtual void NormalizeValue() {}
    // A canonical format in the database's notation (general: unchanged).
    virtual std::string TranslateFormat(std::string_view format) const;
    // The value's format, translated; DefaultFormat when it cannot be detected.
    virtual std::string DetectAndTranslate(std::string_view value);
    // The format as the database's string-to-date function takes it
    // (general: unchanged). The field type is for kinds that need it.
    virtual std::string TranslateFormatForSql(std::string_view format, TFieldType fieldType) const;

    // Empties MonthNameFormats and AmPmFormats.
    void ResetCaches();
    // TranslateFormat("yyyy-mm-dd hh24:mi:ss").
    std::string DefaultFormat() const;
    // ResetCaches, then the detector's answer for the value.
    std::string DetectFormat(std::string_view value);
    // The format of the last non-empty text of column `column`; kCannotDetect for
    // a sample without rows, a column beyond the first row, or when that text is
    // not recognised. No voting: earlier rows do not count.
    std::string DetectColumnByLastValue(const TSampleRows& sample, int column);
    // The format of the last text of the column that is neither empty nor "N/A"
    // (any case), translated; DefaultFormat when there is none or it is not
    // recognised. Always a usable format.
    std::string DetectColumnWithDefault(const TSampleRows& sample, int column);
    // The value rewritten so that the database reads it with
    // TranslateFormatForSql(format). `format` may be canonical, translated, a
    // serial-number form or "detect per record" (the value's own format).
    // Throws TConvertError for a serial number outside the date range.
    std::string NormalizeDateValue(std::string_view value, std::string_view format);

    // Token expression -> token name (the 14 rows of DateTokenNames).
    TNameValueList TokenNames{true};
    // Canonical format (and serial-number form) -> its expression.
    TNameValueList FormatRegex{true};
    // Translated format -> canonical format; where two canonical formats
    // translate alike, the later one in table order wins.
    TNameValueList TranslatedFormats{true};
    // Canonical formats whose values RepairSpecialValue handles.
    TNameList SpecialFormats{true};
    // Formats already seen to carry local month names / local AM-PM words.
    TNameList MonthNameFormats{true};
    TNameList AmPmFormats{true};
    // State of the value being normalised.
    std::string InputFormat;
    std::string CanonicalFormat;
    std::string WorkValue;
    std::unique_ptr<TDateFormatDetector> Detector;
    std::unique_ptr<TDateLocaleTranslator> LocaleTranslator;
    // "Auto Detect", then the translated formats in first-insertion order.
    std::vector<std::string> FormatChoices;
    // Decimal separator of the user's locale, for serial numbers.
    std::string DecimalSeparator;

protected:
    // (Re)makes TokenNames, FormatRegex, TranslatedFormats, SpecialFormats and
    // FormatChoices with this object's virtual operations.
    void Build();
    // WorkValue as a spreadsheet serial number: the time of day ("hh24:mi:ss")
    // below 1, the date and time ("yyyy-mm-dd hh24:mi:ss") when it has a
    // fraction, else the date ("yyyy-mm-dd").
    void ConvertSerialNumber();
};

}  // namespace velmora
