/*
 * Decides field types, date formats and numeric fields of a table structure from sample rows, with
 * column tests that share one walk over the sample. Each of the three ReadSourceSample operations
 * checks a field's column against the first row's width through CheckedColumn. Each then asks
 * DateParser, which SetDBType picks by database kind, for a usable date format before trying the
 * number tests. The first row's width is the reference for every check, and the column tests pass
 * over shorter later rows.
 */
#include "engine/io/UTableStruct.h"

#include <fmt/format.h>

#include "app/UApp.h"
#include "app/UClassRegistry.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "engine/values/UDBFieldTypeMap.h"
#include "engine/values/UValueText.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {

// The width comes from the first row only; an empty sample or a negative column fails here.
bool ColumnInSample(const TSampleRows& sample, int column) {
    return !sample.empty() && column >= 0 && column < static_cast<int>(sample.front().size());
}

// Walks the tested texts of a column in order, stopping at the first failure.
// True when at least one text was tested and none failed.
template <class Passes>
bool EveryTestedText(const TSampleRows& sample, int column, Passes passes) {
    if (!ColumnInSample(sample, column)) return false;
    bool tested = false;
    for (const auto& row : sample) {
        // Rows shorter than the first are passed over, not counted as failures.
        if (column >= static_cast<int>(row.size())) continue;
        const std::string& text = row[column];
        // Example: texts "", "n/a", "12" on the integer test test only "12" and give true; texts
        // "" and "N/A" alone give false, since nothing was tested.
        if (text.empty() || SameTextIgnoringCase(text, "N/A")) continue;
        if (!passes(text)) return false;
        tested = true;
    }
    return tested;
}

}  // namespace

bool IsIntegerColumn(const TSampleRows& sample, int column) {
    return EveryTestedText(sample, column, [](const std::string& t) { return IsInt32Text(t); });
}

bool IsFloatColumn(const TSampleRows& sample, int column, const std::string& decimalSeparator) {
    return EveryTestedText(sample, column, [&](const std::string& t) {
        // The 64-bit integer fallback lets whole numbers that fail the 32-bit integer test still
        // make a Float column.
        return IsDecimalText(t, decimalSeparator) || IsInt64Text(t);
    });
}

bool IsNumericColumn(const TSampleRows& sample, int column) {
    // Unlike IsFloatColumn, the separator is always "." and DecimalSeparator is not consulted.
    return EveryTestedText(sample, column,
                           [](const std::string& t) { return IsDecimalText(t, "."); });
}

bool IsMemoColumn(const TSampleRows& sample, int column) {
    // Unlike the other tests, "N/A" is not skipped and one long text is enough.
    if (!ColumnInSample(sample, column)) return false;
    for (const auto& row : sample)
        if (column < static_cast<int>(row.size()) && CharCount(row[column]) > 255) return true;
    return false;
}

TTableStruct::TTableStruct()
    : DateParser(std::make_unique<TDateFormatParser>()),
      DecimalSeparator(LocaleDecimalSeparator()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
    DateFormats.Clear();
    NullValues.Clear();
    NumericFields.Clear();
    DBFieldNames.Clear();
    DBFieldTypes.Clear();
    FieldTypes.clear();
    FieldNames.Clear();
    SchemaName.clear();
    TableName.clear();
    UpdateKey.clear();
    // ReconnectSeconds, Writers and DecimalSeparator are left as they are.
    LoadType = "Replace";
}

void TTableStruct::SetDBType(const std::string& kind) {
    // The comparison is exact, so the same kind keeps the existing parser, while a kind differing
    // only in case builds a new one.
    if (kind == DBType) return;
    std::unique_ptr<TDateFormatParser> parser;
    if (kind.empty())
        parser = std::make_unique<TDateFormatParser>();
    else
        parser = TClassRegistry::CreateAs<TDateFormatParser>(
            KindClassName(KindWordOfProvider(kind), "DateFormatParser"));
    // The parser is built before anything is assigned, which is why a throwing registry call
    // leaves DateParser and DBType untouched.
    DateParser = std::move(parser);
    DBType = kind;
}

void TTableStruct::SetFieldNames(const std::vector<std::string>& names) {
    FieldNames.Assign(names);
}

TNameValueList TTableStruct::GetFieldTypeNames() const {
    TNameValueList list;
    for (const auto& name : FieldNames) {
        auto it = FieldTypes.find(name);
        // Names with no decided type read as ftString, matching the String default that
        // ReadSourceSampleForFieldTypes starts from.
        list.Add(name, it == FieldTypes.end() ? "ftString" : FieldTypeDisplayName(it->second));
    }
    return list;
}

bool TTableStruct::IsDateTimeField(const std::string& name) const {
    auto it = FieldTypes.find(name);
    return it != FieldTypes.end() && IsDateTimeType(it->second);
}

bool TTableStruct::NeedsDateDetection() const {
    for (const auto& [name, format] : DateFormats)
        if (SameTextIgnoringCase(format, "auto detect")) return true;
    return false;
}

int TTableStruct::CheckedColumn(const std::string& prefix, const std::string& name, int position,
                                int columnCount) const {
    // Example: columnCount 3 accepts positions up to 2 and throws for 3.
    if (position > columnCount - 1)
        throw TConvertError(
            fmt::format("{}FieldName: {} FieldIndex: {} >  Source Column Count: "
                        "{} - 1",
                        prefix, name, position, columnCount));
    return position;
}

std::string TTableStruct::UsableDateFormat(const TSampleRows& sample, int column) {
    // A rejected format yields empty, which the callers treat as no date column and so fall
    // through to the number tests.
    std::string format = DateParser->DetectColumnByLastValue(sample, column);
    std::string upper = UpperText(format);
    if (upper == "CANNOT DETECT" || Contains(upper, "EXCEL") || format == "yyyymm" ||
        format == "yymmdd")
        return {};
    return format;
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& sample) {
    // Every field starts as String, so fields every test rejects stay String, and so do all fields
    // when the sample is empty.
    FieldTypes.clear();
    for (const auto& name : FieldNames) FieldTypes[name] = TFieldType::String;
    if (sample.empty()) return;
    const int n = static_cast<int>(sample.front().size());
    for (int i = 0; i < FieldNames.Count(); ++i) {
        const std::string& name = FieldNames[i];
        // The result is not needed because i already is the column; the call only throws when
        // FieldNames outnumber the first row's columns.
        CheckedColumn("TTableStruct.ReadSourceSampleForFieldTypes, ", name, i, n);
        // Order matters: a long text makes Memo before any other test, and a usable date format
        // wins over Integer for an all-digit column.
        if (IsMemoColumn(sample, i)) {
            FieldTypes[name] = TFieldType::Memo;
            continue;
        }
        std::string format = UsableDateFormat(sample, i);
        if (!format.empty()) {
            // A translated format containing "ff" gives TimeStamp instead of DateTime.
            bool fraction = Contains(DateParser->TranslateFormat(format), "ff");
            FieldTypes[name] = fraction ? TFieldType::TimeStamp : TFieldType::DateTime;
        } else if (IsIntegerColumn(sample, i)) {
            FieldTypes[name] = TFieldType::Integer;
        } else if (IsFloatColumn(sample, i, DecimalSeparator)) {
            FieldTypes[name] = TFieldType::Float;
        }
    }
}

void TTableStruct::ReadSourceSample(const TSampleRows& sample) {
    // Without date formats or rows nothing is resolved, and "auto detect" entries stay as they
    // are.
    if (DateFormats.Empty() || sample.empty()) return;
    const int n = static_cast<int>(sample.front().size());
    for (int k = 0; k < DateFormats.Count(); ++k) {
        if (!SameTextIgnoringCase(DateFormats.ValueAt(k), "auto detect")) continue;
        const std::string name = DateFormats.Name(k);
        // The column is the name's position in FieldNames, not k.
        int p = CheckedColumn("TTableStruct.ReadSourceSample, ", name, FieldNames.IndexOf(name), n);
        // The parser's result is stored as returned, without the filtering UsableDateFormat
        // applies.
        DateFormats.SetValueAt(k, DateParser->DetectColumnWithDefault(sample, p));
    }
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& sample) {
    // An empty sample returns before clearing, so earlier DateFormats and NumericFields survive.
    if (sample.empty()) return;
    DateFormats.Clear();
    NumericFields.Clear();
    const int n = static_cast<int>(sample.front().size());
    for (int i = 0; i < FieldNames.Count(); ++i) {
        const std::string& name = FieldNames[i];
        int p = CheckedColumn("TTableStruct.ReadSourceSampleForToFile, ", name,
                              FieldNames.IndexOf(name), n);
        std::string format = UsableDateFormat(sample, p);
        // Formats are stored translated by the parser, unlike ReadSourceSample, which stores the
        // detected form.
        if (!format.empty())
            DateFormats.SetValue(name, DateParser->TranslateFormat(format));
        else if (IsNumericColumn(sample, p))
            NumericFields.Add(name);
    }
}

void TDBTableStruct::SetDBObjectFactory(TAppDBFactory* factory) {
    // A null factory is stored but leaves DBType and DateParser unchanged.
    DBObjectFactory = factory;
    if (factory) SetDBType(factory->KindWord());
}

}  // namespace velmora
