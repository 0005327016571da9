#pragma once
// The date format parser of MySQL destinations. Formats are translated into
// MySQL's str_to_date codes ("yyyy-mm-dd hh24:mi:ss" -> "%Y-%m-%d %H:%i:%s"),
// and values are rewritten into shapes str_to_date reads: local month and AM/PM
// words made English, zone offsets, "GMT"/"UTC" and weekday names removed,
// seven-digit fractions cut to six, a leading AM/PM word moved behind the time.

#include "engine/values/UDateFormatParser.h"

namespace velmora {

class TMysqlDateFormatParser : public TDateFormatParser {
public:
    TMysqlDateFormatParser();

    // Every format of the table with a zone ("TZR"), then
    // "yyyy-mm-dd hh24:mi:ss.fffffff", "yyyy/mm/dd AM hh:mi:ss",
    // "yyyy-mm-dd AM hh:mi:ss" and "dy, dd mon yyyy".
    void FillSpecialFormats() override;
    void RepairSpecialValue() override;
    void NormalizeValue() override;
    // Token by token into MySQL codes; translating a translated format changes
    // nothing.
    std::string TranslateFormat(std::string_view format) const override;
    // TranslateFormat, with the parts str_to_date cannot read (zone, weekday,
    // "GMT,") removed and the serial-number forms given their plain layouts.
    std::string TranslateFormatForSql(std::string_view format, TFieldType fieldType) const override;

private:
    // Removes a trailing zone offset from WorkValue, then a trailing "GMT" or
    // "UTC" with what follows its first occurrence.
    void RemoveZone();
};

}  // namespace velmora
