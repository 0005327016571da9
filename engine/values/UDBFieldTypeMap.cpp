/*
 * Sorts field types into date/time, binary and text large-object groups, maps field type names to
 * MySQL column types for a new table, and applies a row-size limit to a finished column list. Type
 * names reach the map through FieldTypeKey, so "ftString" and "string" find the same entry.
 * GetColumnType answers only after SelectDBType has chosen a list.
 */
#include "engine/values/UDBFieldTypeMap.h"

#include "app/UClassRegistry.h"
#include "engine/values/UConvertUtil.h"
#include "engine/values/UValueText.h"

namespace velmora {

bool IsDateTimeType(TFieldType type) {
    switch (type) {
        case TFieldType::Date:
        case TFieldType::Time:
        case TFieldType::DateTime:
        case TFieldType::TimeStamp:
        case TFieldType::TimeStampOffset:
            return true;
        default:
            return false;
    }
}

bool IsBlobType(TFieldType type) {
    switch (type) {
        case TFieldType::VarBytes:
        case TFieldType::Blob:
        case TFieldType::Graphic:
        case TFieldType::OraBlob:
            return true;
        default:
            return false;
    }
}

bool IsClobType(TFieldType type) {
    switch (type) {
        case TFieldType::Memo:
        case TFieldType::FmtMemo:
        case TFieldType::OraClob:
        case TFieldType::WideMemo:
            return true;
        default:
            return false;
    }
}

bool IsLobType(TFieldType type) {
    return IsBlobType(type) || IsClobType(type);
}

std::string FieldTypeKey(std::string_view typeName) {
    // Removes every "ft", not only a prefix: "ftWideString" becomes "widestring".
    return ReplaceAll(LowerText(typeName), "ft", "");
}

TFieldTypeColumnMap::TFieldTypeColumnMap() {
    // Keys are in FieldTypeKey form. The "unknown" row is the fallback GetColumnType uses.
    static const char* const kMysql[][2] = {
        {"integer", "bigint"},      {"largeint", "bigint"},
        {"bytes", "binary"},        {"boolean", "boolean"},
        {"string", "varchar(255)"}, {"datetime", "datetime"},
        {"date", "date"},           {"time", "time"},
        {"timestamp", "timestamp"}, {"float", "float"},
        {"blob", "longblob"},       {"widestring", "varchar(255)"},
        {"memo", "longtext"},       {"unknown", "varchar(255)"},
        {"json", "json"},
    };
    for (const auto& row : kMysql) MysqlTypes.Add(row[0], row[1]);
}

void TFieldTypeColumnMap::SelectDBType(const std::string& kind) {
    std::string word = LowerText(KindWordOfProvider(kind));
    // Any other kind leaves selected_ as it was, possibly null.
    if (word == "mysql") selected_ = &MysqlTypes;
}

std::string TFieldTypeColumnMap::GetColumnType(std::string_view typeName) const {
    if (!selected_) return {};
    std::string key = FieldTypeKey(typeName);
    // Only the "string" key is overridden. "widestring" still takes the list's entry.
    if (key == "string" && !DefaultStringType.empty()) return DefaultStringType;
    std::string type = selected_->Value(key);
    // An empty entry counts as missing, so it falls back to "unknown" too.
    return type.empty() ? selected_->Value("unknown") : type;
}

namespace {

// n of the first "varchar(n)" in a column type text; -1 when there is none.
long VarcharLength(std::string_view type) {
    std::string lower = LowerText(type);
    std::size_t pos = 0;
    while ((pos = lower.find("varchar(", pos)) != std::string::npos) {
        // Each hit moves pos past "varchar(", so a malformed one such as "varchar(x)" is skipped
        // and the search goes on. At most nine digits keep std::stol within range.
        pos += 8;
        std::size_t end = pos;
        while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
        if (end > pos && end < lower.size() && lower[end] == ')' && end - pos <= 9)
            return std::stol(lower.substr(pos, end - pos));
    }
    return -1;
}

}  // namespace

void AdjustVarcharRowSize(TNameValueList& columns) {
    long long sum = 0;
    for (const auto& [name, type] : columns) {
        long n = VarcharLength(type);
        if (n > 0) sum += n;
    }
    // Example: 80 columns of varchar(255) sum to 20400 and all become text, while 78 sum to 19890
    // and stay. Columns of 250 or less count toward the sum but are never changed.
    if (sum <= 20000) return;
    for (int i = 0; i < columns.Count(); ++i)
        if (VarcharLength(columns.ValueAt(i)) > 250) columns.SetValueAt(i, "text");
}

}  // namespace velmora
