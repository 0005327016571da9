/*
 * Builds the SQL and the literals for one destination table, with the table structure and its
 * dialect set by SetTableStruct. Prepare derives everything per run in a fixed order: parameter
 * names first, then field classes, then number formats reset to undetected, then value expressions
 * and per-field plans, which need both names and classes. The statement builders read the
 * expressions of the last Prepare. BindLiteral reads the plans and the expressions, turns one
 * value into a literal and hands it to ReplaceMarker, which swaps whole markers while stepping
 * over quoted texts and names. Number formats are detected lazily, from the first value each field
 * receives after Prepare.
 */
#include "mysql/write/USqlCreator.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>

#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "engine/values/UDBFieldTypeMap.h"
#include "engine/values/UValueText.h"
#include "log/ULog.h"
#include "text/UStringUtil.h"

namespace velmora {

// Example: "Order Date/Time" becomes "Order_Date/Time" (the "/" is not replaced), is cut at the
// slash to "Order_Date" and returned as "p_Order_Date_0"; an empty field name gives "p__0".
std::string ParameterNameFor(std::string_view fieldName) {
    static constexpr std::string_view kReplaced = " .-:\"\\?|`~!@#$%^&*()[]<>'";
    std::string name;
    name.reserve(fieldName.size());
    for (char c : fieldName) {
        if (c == '\n' || c == '\r') continue;
        name += kReplaced.find(c) != std::string_view::npos ? '_' : c;
    }
    // The cut happens after cleaning, so the kept part never holds a replaced character's
    // original.
    std::size_t slash = name.find('/');
    if (slash != std::string::npos) name.erase(slash);
    return std::string(FirstChars("p_" + name, 28)) + "_0";
}

std::string MakeUniqueName(std::string_view name, int limit, int width) {
    // keep leaves room within limit for "_" and width - 1 digits.
    const std::size_t keep = static_cast<std::size_t>(limit - width);
    std::string_view stem = FirstChars(name, keep);
    long counter = 1;
    std::string_view rest = name.substr(stem.size());
    // The counter is read only from what follows the stem; a short name is kept whole, so rest is
    // empty and the counter starts at 1.
    if (!rest.empty() && rest[0] == '_' && rest.size() > 1) {
        std::string_view digits = rest.substr(1);
        long n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // from_chars accepts a leading "-", which is refused here; a counter that overflows long
        // fails with out_of_range and leaves the counter at 1.
        if (ec == std::errc() && end == digits.data() + digits.size() && digits[0] != '-')
            counter = n + 1;
    }
    // Example with limit 30 and width 4: a 26-character stem followed by "_001" gives stem +
    // "_002"; "p_a_b_0" gives "p_a_b_0_001". The counter is zero-padded to width - 1 digits but
    // never cut.
    return fmt::format("{}_{:0{}}", stem, counter, width - 1);
}

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* table) {
    if (!table) throw TConvertError("TSqlCreator: no table structure is set");
    // The dialect is made before anything is stored, so when CreateDBHelper throws, the previous
    // table and dialect stay in place together.
    std::unique_ptr<TDBHelper> dialect = CreateDBHelper(table->DBType);
    table_ = table;
    dialect_ = std::move(dialect);
}

// The guard of every public method that needs both the table and the dialect.
TTableStruct& TSqlCreator::CheckedTable() const {
    if (!table_ || !dialect_) throw TConvertError("TSqlCreator: no table structure is set");
    return *table_;
}

// Replaces the previous list; unnamed fields and non-numeric types are skipped.
void TSqlCreator::SetSourceFieldTypes(const std::map<std::string, TFieldType>& types) {
    sourceNumberFields_.Clear();
    for (const auto& [name, type] : types)
        if (!name.empty() && IsNumericType(type)) sourceNumberFields_.Add(name);
}

void TSqlCreator::ReadSample(const TSampleRows& sample) {
    TTableStruct& table = CheckedTable();
    table.ReadSourceSampleForToFile(sample);
    // ClassifyFields rebuilds this list from the same DateFormats at the next Prepare.
    dateFields_.Clear();
    for (const auto& [name, format] : table.DateFormats) dateFields_.Add(name);
}

void TSqlCreator::Prepare() {
    TTableStruct& table = CheckedTable();
    // Caches left from an earlier run must not carry over into this one.
    table.DateParser->ResetCaches();
    MakeParamNames();
    ClassifyFields();
    // Reset to undetected, so ParseNumber detects each field's format again from its first value
    // in the new run.
    numberFormats_.assign(table.FieldNames.Count(), TNumberFormat::nfUndefined);
    BuildValueExpressions();
    MakePlans();
}

void TSqlCreator::MakeParamNames() {
    paramNames_.Clear();
    for (const auto& field : table_->FieldNames) {
        std::string name = ParameterNameFor(field);
        while (paramNames_.Contains(name)) name = MakeUniqueName(name, 30, 4);
        paramNames_.Add(name);
    }
}

void TSqlCreator::ClassifyFields() {
    dateFields_.Clear();
    numberFields_.Clear();
    lobFields_.Clear();
    hasBlobFields_ = false;
    const TTableStruct& table = *table_;
    // Without destination types no large-object fields exist and hasBlobFields_ stays false;
    // numbers come from the source's types when any were set, else from the table's NumericFields.
    if (table.FieldTypes.empty()) {  // SQL-file output: no destination table
        for (const auto& [name, format] : table.DateFormats) dateFields_.Add(name);
        const TNameList& numbers =
            sourceNumberFields_.Empty() ? table.NumericFields : sourceNumberFields_;
        for (const auto& name : numbers) numberFields_.Add(name);
        return;
    }
    for (int i = 0; i < table.FieldNames.Count(); ++i) {
        const std::string& name = table.FieldNames[i];
        TFieldType type = GetFieldType(i);
        // A field lands in the first class that matches, so date/time comes before numeric and
        // numeric before large object; a field of none of these stays unclassified.
        if (IsDateTimeType(type)) {
            dateFields_.Add(name);
        } else if (IsNumericType(type)) {
            numberFields_.Add(name);
        } else if (IsLobType(type)) {
            lobFields_.Add(name);
            if (IsBlobType(type)) hasBlobFields_ = true;
        }
    }
}

void TSqlCreator::BuildValueExpressions() {
    valueExprs_.clear();
    for (int i = 0; i < table_->FieldNames.Count(); ++i) {
        const std::string& name = table_->FieldNames[i];
        const std::string columnType = table_->DBFieldTypes.Value(name);
        // Large objects get the dialect's LOB expression, dates the format conversion of
        // GetDateExpression, and every other field the plain parameter expression for its column
        // type.
        if (lobFields_.Contains(name))
            valueExprs_.push_back(dialect_->GetLobParamExpr(paramNames_[i], columnType));
        else if (dateFields_.Contains(name))
            valueExprs_.push_back(GetDateExpression(i));
        else
            valueExprs_.push_back(dialect_->GetParamExpr(paramNames_[i], columnType));
    }
}

void TSqlCreator::MakePlans() {
    plans_.clear();
    for (int i = 0; i < table_->FieldNames.Count(); ++i) {
        TColumnPlan plan;
        plan.Field = table_->FieldNames[i];
        plan.Marker = ":" + paramNames_[i];
        // Boolean is chosen by field type, not by class list, and only when the field is not a
        // date; large-object and unclassified fields fall to Other and are written as quoted text.
        if (dateFields_.Contains(plan.Field))
            plan.Class = TValueClass::Date;
        else if (GetFieldType(i) == TFieldType::Boolean)
            plan.Class = TValueClass::Boolean;
        else if (numberFields_.Contains(plan.Field))
            plan.Class = TValueClass::Number;
        if (const std::string* marker = table_->NullValues.Find(plan.Field)) {
            plan.HasNullMarker = true;
            plan.NullMarker = *marker;
        }
        plan.DetectPerRecord =
            SameTextIgnoringCase(table_->DateFormats.Value(plan.Field), "detect per record");
        // With no destination types, date conversion assumes DateTime, as GetDateExpression does.
        plan.DateType = table_->FieldTypes.empty() ? TFieldType::DateTime : GetFieldType(i);
        plans_.push_back(std::move(plan));
    }
}

std::string TSqlCreator::GetDateExpression(int position) const {
    const TTableStruct& table = CheckedTable();
    const std::string& name = table.FieldNames[position];
    const std::string param = ":" + paramNames_[position];
    // A dialect that does not convert dates in SQL gets the plain parameter, and the value goes
    // through unconverted by any SQL function.
    if (!dialect_->ConvertsDatesInSql())
        return dialect_->GetParamExpr(paramNames_[position], table.DBFieldTypes.Value(name));
    TFieldType type = table.FieldTypes.empty() ? TFieldType::DateTime : GetFieldType(position);
    std::string format =
        table.DateParser->TranslateFormatForSql(table.DateFormats.Value(name), type);
    // Trimming serves only the emptiness test, and the lower-casing lets "Auto Detect" match; both
    // leave the bare marker.
    if (Trim(format).empty() || LowerText(format) == "auto detect") return param;
    // A format naming "ParamName" is a whole SQL expression around the value.
    if (Contains(format, "ParamName")) return ReplaceFirst(format, "ParamName", param);
    // Otherwise the dialect's string-to-date function gets the marker and the translated format,
    // quoted.
    return dialect_->GetStringToDateFunction(type) + "(" + param + ",'" + format + "')";
}

std::string TSqlCreator::GetTableName() const {
    const TTableStruct& table = CheckedTable();
    return dialect_->GetQualifiedName(table.SchemaName, table.TableName);
}

std::string TSqlCreator::SiblingTableName(std::string_view name) const {
    return dialect_->GetQualifiedName(CheckedTable().SchemaName, name);
}

std::string TSqlCreator::QuoteName(std::string_view name) const {
    CheckedTable();
    return dialect_->QuoteName(name);
}

std::string TSqlCreator::BuildWriteSql() {
    // Prepare runs first, so the statement reflects the table as it is now.
    Prepare();
    std::string loadType = LowerText(table_->LoadType);
    if (loadType == "update") return BuildUpdateSql();
    if (loadType == "upsert") return BuildUpsertSql();
    return BuildInsertSql();
}

// values must hold one entry per field, in FieldNames order, since the column list is built from
// FieldNames.
std::string TSqlCreator::BuildInsertText(const std::vector<std::string>& values) const {
    std::string columns = dialect_->QuoteNames(table_->FieldNames.Items());
    std::string list;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) list += ",";
        list += values[i];
    }
    return "insert into " + GetTableName() + " (" + columns + ") \r\n  values (" + list + ") ";
}

std::string TSqlCreator::BuildInsertSql() const {
    CheckedTable();
    return BuildInsertText(valueExprs_);
}

std::string TSqlCreator::BuildBatchInsertSql() {
    Prepare();
    std::vector<std::string> values;
    // Field names serve as markers here, not parameter names, so no date conversion or LOB
    // expression surrounds a value.
    for (const auto& name : table_->FieldNames) values.push_back(":" + name);
    return BuildInsertText(values);
}

// Returns the field's own spelling; when several fields match ignoring case, the first wins.
std::string TSqlCreator::KeyField() const {
    const TTableStruct& table = CheckedTable();
    std::string key = UpperText(table.UpdateKey);
    for (const auto& name : table.FieldNames)
        if (UpperText(name) == key) return name;
    throw TConvertError("Please check Update Key: " + table.UpdateKey);
}

std::string TSqlCreator::BuildUpdateSql() const {
    const std::string key = UpperText(KeyField());
    std::string set, where;
    for (int i = 0; i < table_->FieldNames.Count(); ++i) {
        const std::string& name = table_->FieldNames[i];
        std::string assignment = dialect_->QuoteName(name) + "=" + valueExprs_[i];
        // Example: fields ID and Name with key "id" give "update <table> set <Name>=:p_Name_0"
        // then a line "where <ID>=:p_ID_0 ". Only the first key match forms the where part; a
        // second one is left out of both parts.
        if (UpperText(name) == key) {
            if (where.empty()) where = "where " + assignment + " ";
        } else {
            set += assignment + ",";
        }
    }
    if (!set.empty() && set.back() == ',') set.pop_back();
    return "update " + GetTableName() + " set " + set + "\r\n" + where;
}

std::string TSqlCreator::BuildUpsertSql() const {
    // Called only for its throw: an upsert needs a key among the written fields.
    KeyField();
    return dialect_->GetUpsertSql(table_->SchemaName, table_->TableName, valueExprs_,
                                  table_->FieldNames.Items(), table_->UpdateKey);
}

std::string TSqlCreator::GetParamName(int position) const {
    // A position out of range gives an empty name rather than throwing.
    return position >= 0 && position < paramNames_.Count() ? paramNames_[position] : std::string();
}

TFieldType TSqlCreator::GetFieldType(int position) const {
    // Unknown for no table, a position out of range or a field without a type entry.
    if (!table_ || position < 0 || position >= table_->FieldNames.Count())
        return TFieldType::Unknown;
    auto it = table_->FieldTypes.find(table_->FieldNames[position]);
    return it == table_->FieldTypes.end() ? TFieldType::Unknown : it->second;
}

void TSqlCreator::SetLiteralEscaping(TLiteralEscaping escaping) {
    // An empty Escape function leaves customEscaping_ false, so Escape and ReplaceMarker fall back
    // to the dialect.
    customEscaping_ = static_cast<bool>(escaping.Escape);
    escaping_ = std::move(escaping);
}

std::string TSqlCreator::Escape(std::string_view text) const {
    return customEscaping_ ? escaping_.Escape(text) : dialect_->EscapeString(text);
}

bool TSqlCreator::IsNullValue(const std::string& fieldName, std::string_view value) const {
    const std::string* marker = CheckedTable().NullValues.Find(fieldName);
    return marker && SameTextIgnoringCase(*marker, value);
}

bool TSqlCreator::IsNullDate(std::string_view value) {
    static const char* const kNullDates[] = {
        "",
        "-",
        "--",
        "null",
        "1899-12-31",
        "1899-12-31 00:00:00",
        "1900-01-01",
        "1900-01-01 00:00:00",
        "0000-00-00 00:00:00.0",
        "00-00-0000",
        "0/0/0 0:0:0.0",
    };
    // Exact comparisons: callers pass trimmed, lower-cased text, as BindLiteral does, so "NULL"
    // matches; "N/A" is compared ignoring case on its own.
    for (const char* text : kNullDates)
        if (value == text) return true;
    return SameTextIgnoringCase(value, "N/A");
}

std::string TSqlCreator::ConvertDate(const std::string& fieldName, std::string_view value) {
    TTableStruct& table = CheckedTable();
    return table.DateParser->NormalizeDateValue(value, table.DateFormats.Value(fieldName));
}

std::string TSqlCreator::ParseNumber(int position, std::string_view value,
                                     std::string_view target) {
    if (position < 0 || position >= static_cast<int>(numberFormats_.size()))
        throw TConvertError(fmt::format("TSqlCreator: no field at position {}", position));
    TNumberFormat& format = numberFormats_[position];
    // The first value after Prepare fixes the field's format; later values are converted with it
    // even when they look different, and the detection is logged once.
    if (format == TNumberFormat::nfUndefined) {
        format = numberParser_.Classify(value);
        TLog::Global().Debug("In TSqlCreator.ParseNumber, " + table_->FieldNames[position] +
                             " => " + NumberFormatName(format));
    }
    return numberParser_.ConvertNumber(value, format, target);
}

namespace {

// A number MySQL reads as it is: sign, digits with at most one ".", exponent.
bool IsPlainNumber(std::string_view text) {
    // Text beginning or ending with a blank or control character is not plain, even if its digits
    // would be.
    return !text.empty() && text.front() > ' ' && text.back() > ' ' && IsDecimalText(text, ".");
}

std::string LineBreaksToBlanks(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

// A converted number goes into the statement as it is only when it is a plain
// number; anything else would be SQL text of the source's making, so it is
// written as a quoted text (and an empty one as null).
std::string TSqlCreator::NumericLiteral(const std::string& number) const {
    // Example: "12.5" goes in as it is, "" becomes null, and "12 345" becomes the quoted, escaped
    // text "'12 345'".
    if (IsPlainNumber(number)) return number;
    if (number.empty()) return "null";
    return "'" + Escape(number) + "'";
}

std::string TSqlCreator::DateLiteral(const TColumnPlan& plan, int position, const std::string& text,
                                     std::string& search) {
    TDateFormatParser& parser = *table_->DateParser;
    std::string converted = ConvertDate(plan.Field, text);
    // Without per-record detection only the marker is replaced, so the statement's own conversion
    // call is kept around the quoted value.
    if (!plan.DetectPerRecord) return "'" + Escape(converted) + "'";
    // The statement's format cannot name each value's own format: the whole
    // conversion is written with the format this value was found to have.
    std::string canonical = parser.CanonicalFormat;
    // When the parser could not detect a format, this fallback format is used.
    if (SameTextIgnoringCase(canonical, kCannotDetect)) canonical = "yyyy-mm-dd hh24:mi:ss";
    // The whole value expression is replaced, so the statement's conversion call gives way to one
    // using this value's format.
    search = valueExprs_[position];
    std::string format = parser.TranslateFormatForSql(canonical, plan.DateType);
    return dialect_->GetStringToDateFunction(plan.DateType) + "('" + Escape(converted) + "','" +
           format + "')";
}

// Literals by class of the field:
//  - a value equal to the field's null marker (any case) is null;
//  - date/time: a null date (IsNullDate of the trimmed, lower-cased text)
//    replaces the whole value expression by null, so no conversion function is
//    left around it; otherwise the date parser's rewriting, quoted;
//  - boolean field type: empty -> null; else the number parser's value read as
//    a 32-bit integer (truth words become 1 and 0);
//  - numeric: "null", "n/a", "na", "nan", "", "-", "--" -> null; a value in
//    parentheses is taken without them; else the number parser's SQL text;
//  - anything else: exactly "null" -> null; else the escaped text, quoted.
// "'&" becomes "&" in every text (a leftover of a former escaping of ampersands).
std::string TSqlCreator::BindLiteral(std::string_view statement, int position,
                                     std::string_view value) {
    if (position < 0 || position >= static_cast<int>(plans_.size()))
        throw TConvertError(fmt::format("TSqlCreator: no field at position {}", position));
    const TColumnPlan& plan = plans_[position];
    // The raw value is checked against the null marker; a match makes v "null", which each class
    // turns into a null literal.
    const bool isNull = plan.HasNullMarker && SameTextIgnoringCase(plan.NullMarker, value);
    std::string_view v = isNull ? std::string_view("null") : value;
    // The marker is replaced by default; null dates and per-record dates widen this to the whole
    // value expression.
    std::string search = plan.Marker;
    std::string literal;
    switch (plan.Class) {
        case TValueClass::Date: {
            std::string text = LineBreaksToBlanks(ReplaceAll(v, "'&", "&"));
            // Example: with an expression "F(:p_D_0,'fmt')", a value "N/A" turns the whole call
            // into "null" instead of leaving "F(null,'fmt')".
            if (IsNullDate(LowerText(Trim(text)))) {
                search = valueExprs_[position];
                literal = "null";
            } else {
                literal = DateLiteral(plan, position, text, search);
            }
            break;
        }
        case TValueClass::Boolean: {
            if (value.empty() || isNull) {
                literal = "null";
                break;
            }
            std::string number = ParseNumber(position, value, "SQL");
            std::string_view digits = number;
            // from_chars into an int does not accept a leading "+", so it is stripped: "+1" gives
            // 1.
            if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
            int parsed = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
            // Anything but an int in full, including a value beyond the int range, throws and
            // names the converted number.
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
                throw TConvertError(fmt::format("'{}' is not a valid integer value", number));
            literal = std::to_string(parsed);
            break;
        }
        case TValueClass::Number: {
            std::string text = LineBreaksToBlanks(ReplaceAll(v, "'&", "&"));
            std::string t = LowerText(Trim(text));
            // t is lower-cased, so text inside parentheses is taken from the lower-cased form:
            // "(12.5)" is reduced to "12.5".
            if (Contains(t, "(")) {
                text = TextBetween(t, "(", ")");
                t = Trim(text);
            }
            if (t == "null" || t == "n/a" || t == "na" || t == "nan" || t.empty() || t == "-" ||
                t == "--")
                literal = "null";
            else
                literal = NumericLiteral(ParseNumber(position, text, "SQL"));
            break;
        }
        case TValueClass::Other:
            // The comparison is case-sensitive: a source text "NULL" without a null marker is
            // written as the quoted text 'NULL'.
            if (v == "null")
                literal = "null";
            else
                literal = "'" + Escape(ReplaceAll(v, "'&", "&")) + "'";
            break;
    }
    // search is the field's marker or, for some dates, its whole value expression.
    return ReplaceMarker(statement, search, literal);
}

namespace {

bool IsNameChar(char c) {
    auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as name characters, so a marker followed by a UTF-8 letter is not
    // taken as whole.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           u >= 0x80;
}

}  // namespace

std::string TSqlCreator::ReplaceMarker(std::string_view statement, std::string_view search,
                                       std::string_view literal) const {
    // An empty search would match everywhere; the statement is returned unchanged.
    if (search.empty()) return std::string(statement);
    // The backslash rule must match the escaping that produced earlier literals, or the scan would
    // misjudge where they end.
    const bool backslash =
        customEscaping_ ? escaping_.BackslashEscapes : dialect_->UsesBackslashEscapes();
    const char first = search.empty() ? '\0' : search[0];
    std::string out;
    out.reserve(statement.size() + literal.size());
    std::size_t i = 0, copied = 0;
    const std::size_t n = statement.size();
    while (i < n) {
        char c = statement[i];
        // Only whole markers match: ":p_A_0" is not replaced inside ":p_A_0_001", because "_"
        // follows it.
        if (c == first && statement.compare(i, search.size(), search) == 0 &&
            (i + search.size() == n || !IsNameChar(statement[i + search.size()]))) {
            out.append(statement, copied, i - copied);
            out.append(literal);
            i += search.size();
            copied = i;
            continue;
        }
        // Quoted texts are stepped over, so a marker-like text inside an earlier filled-in literal
        // is never replaced.
        if (c == '\'' || c == '"' || c == '`') {
            // Skip the quoted text or name; a doubled quote stands for one.
            ++i;
            while (i < n) {
                // In backslash mode a backslash skips the next character, except inside backtick
                // names, where backslashes escape nothing.
                if (statement[i] == '\\' && backslash && c != '`') {
                    i += 2;
                } else if (statement[i] == c) {
                    // A doubled quote stands for one and stays inside the quoted part; a single
                    // one ends it.
                    if (i + 1 < n && statement[i + 1] == c) {
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    ++i;
                }
            }
            continue;
        }
        ++i;
    }
    // copied stays 0 only when nothing matched, since every replacement moves it past the marker.
    if (copied == 0) return std::string(statement);
    out.append(statement, copied, std::string_view::npos);
    return out;
}

}  // namespace velmora
