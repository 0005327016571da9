#pragma once
// Turns the description of one destination table into the statements that write
// its rows, and each source value (always a text) into what a statement needs:
// a parameter value, or an SQL literal put in place of the value's parameter
// marker (for the SQL-file output and the row-by-row fallback of batches).
//
// Columns are addressed by their position in the table's FieldNames. Every field
// gets a parameter name ("p_" + the cleaned field name + "_0", at most 30
// characters, made unique) and a class: date/time, numeric, large object or
// plain; its value expression is ":" + parameter name, or for a date field the
// dialect's string-to-date call around it.
//
// Use: SetTableStruct once, Prepare (directly or through BuildWriteSql /
// BuildBatchInsertSql) at the start of each run, then BindLiteral per value. The
// table structure is not owned and must outlive the builder; the dialect is made
// for the table's kind and owned.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/io/UTableStruct.h"
#include "engine/values/UFieldType.h"
#include "engine/values/UNameList.h"
#include "engine/values/UNumberFormatParser.h"
#include "mysql/connect/UDBHelper.h"

namespace velmora {

// How the text of a string literal is escaped, and how the statement scanner
// finds where such a literal ends.
struct TLiteralEscaping {
    // The text between the single quotation marks of a literal.
    std::function<std::string(std::string_view)> Escape;
    // Inside a literal a backslash escapes the next character (MySQL's default
    // sql_mode); false when the server runs with NO_BACKSLASH_ESCAPES, where only
    // a doubled quotation mark stands for one.
    bool BackslashEscapes = true;
};

// The parameter name of a field: blanks and the characters . - : " \ ? | ` ~ !
// @ # $ % ^ & * ( ) [ ] < > ' become "_", line breaks are dropped, only what
// stands before a first "/" is kept, "p_" is put in front, the text is cut to 28
// characters and "_0" appended.
std::string ParameterNameFor(std::string_view fieldName);

// A name made different from the one it collided with: its first limit - width
// characters, "_", and a counter of width - 1 digits: one more than the counter
// the name already ends with ("_" + a whole number beyond the kept part), else 1.
std::string MakeUniqueName(std::string_view name, int limit, int width);

class TSqlCreator : public TObject {
public:
    TSqlCreator();
    ~TSqlCreator() override;
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    // Keeps the table (not owned) and makes the dialect of its DBType. Registry
    // errors of the dialect pass to the caller.
    void SetTableStruct(TTableStruct* table);
    // The source's numeric fields, used for SQL-file output (no destination types).
    void SetSourceFieldTypes(const std::map<std::string, TFieldType>& types);
    // The table's SQL-file sampling, then the date fields are the fields with a
    // date format.
    void ReadSample(const TSampleRows& sample);

    // Recomputes everything derived from the table: the parser's caches, the
    // parameter names, the field classes, the number formats (undetected) and
    // the value expressions.
    void Prepare();
    // Prepare, then the statement of the table's load type: "update" and "upsert"
    // (any case) their statements, anything else an insert.
    std::string BuildWriteSql();
    // The statements below use the value expressions of the last Prepare.
    std::string BuildInsertSql() const;
    // Throws TConvertError("Please check Update Key: " + key) when no written
    // field is the key (compared ignoring case): no statement may lose its
    // where part.
    std::string BuildUpdateSql() const;
    // The dialect's upsert; the same refusal as BuildUpdateSql.
    std::string BuildUpsertSql() const;
    // Prepare, then an insert whose values are ":" + field name (the batch
    // executor binds them by position).
    std::string BuildBatchInsertSql();
    std::string BuildDeleteSql() const { return "delete from " + GetTableName(); }
    std::string GetTableName() const;
    // Another table of the table's schema, qualified.
    std::string SiblingTableName(std::string_view table) const;
    std::string QuoteName(std::string_view name) const;

    // The statement with the marker of field `position` replaced by the literal
    // of `value`. Only whole markers outside quoted texts and quoted names are
    // replaced, so a marker that merely begins another one, and marker-like text
    // inside values already filled in, stay untouched. Null markers, null dates,
    // truth values, numbers and texts are written as described in the .cpp.
    // Throws TConvertError for a position Prepare did not cover, and passes on
    // the errors of the number and date parsers.
    virtual std::string BindLiteral(std::string_view statement, int position,
                                    std::string_view value);

    // The value converted with the field's number format, detected from the
    // first value of the run. Target "DB" (parameter) or "SQL" (literal).
    std::string ParseNumber(int position, std::string_view value, std::string_view target);
    // The date parser's rewriting of the value with the field's date format.
    std::string ConvertDate(const std::string& fieldName, std::string_view value);
    // The field has a null marker and the value equals it, ignoring case.
    bool IsNullValue(const std::string& fieldName, std::string_view value) const;
    // The empty text, "-", "--", "null", "N/A" in any case, and the zero dates
    // "1899-12-31", "1899-12-31 00:00:00", "1900-01-01", "1900-01-01 00:00:00",
    // "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0".
    static bool IsNullDate(std::string_view value);
    // The value expression of a date field (position in FieldNames).
    std::string GetDateExpression(int position) const;

    bool HasLobFields() const { return !lobFields_.Empty(); }
    bool HasBlobFields() const { return hasBlobFields_; }
    std::string GetParamName(int position) const;
    // The table's FieldTypes entry of the field; Unknown when absent.
    TFieldType GetFieldType(int position) const;

    // Replaces the escaping of string literals. The default is the dialect's
    // EscapeString, meant for SQL files; a connection that sends literals to a
    // server installs its own escaping (mysql_real_escape_string, which honours
    // the server's NO_BACKSLASH_ESCAPES) here.
    void SetLiteralEscaping(TLiteralEscaping escaping);

    const TNameList& ParamNames() const { return paramNames_; }
    const TNameList& DateFields() const { return dateFields_; }
    const TNameList& NumberFields() const { return numberFields_; }
    const TNameList& LobFields() const { return lobFields_; }
    const std::vector<std::string>& ValueExprs() const { return valueExprs_; }
    const std::vector<TNumberFormat>& NumberFormats() const { return numberFormats_; }
    TNumberFormatParser& NumberParser() { return numberParser_; }
    TTableStruct* Table() const { return table_; }
    TDBHelper* Dialect() const { return dialect_.get(); }

private:
    enum class TValueClass { Date, Boolean, Number, Other };
    // What BindLiteral needs of a field, worked out once by Prepare.
    struct TColumnPlan {
        std::string Field;
        std::string Marker;  // ":" + parameter name
        TValueClass Class = TValueClass::Other;
        bool HasNullMarker = false;
        std::string NullMarker;
        bool DetectPerRecord = false;  // date format "detect per record"
        TFieldType DateType = TFieldType::DateTime;
    };

    TTableStruct& CheckedTable() const;
    void MakeParamNames();
    void ClassifyFields();
    void BuildValueExpressions();
    void MakePlans();
    std::string BuildInsertText(const std::vector<std::string>& values) const;
    // The name of the written field that is the update key; throws when none is.
    std::string KeyField() const;
    std::string Escape(std::string_view text) const;
    std::string NumericLiteral(const std::string& number) const;
    std::string DateLiteral(const TColumnPlan& plan, int position, const std::string& text,
                            std::string& search);
    // Replaces whole occurrences of `search` outside quoted texts and names.
    std::string ReplaceMarker(std::string_view statement, std::string_view search,
                              std::string_view literal) const;

    bool hasBlobFields_ = false;
    TNameList paramNames_;                 // one per position of FieldNames
    TNameList dateFields_;                 // fields of the date/time class
    TNameList numberFields_;               // fields of the numeric class
    TNameList lobFields_;                  // fields of the large-object class
    std::vector<std::string> valueExprs_;  // per position
    TNumberFormatParser numberParser_;
    std::vector<TNumberFormat> numberFormats_;  // per position; nfUndefined until detected
    TNameList sourceNumberFields_;              // numeric fields of the source (SQL-file output)
    TTableStruct* table_ = nullptr;             // not owned
    std::unique_ptr<TDBHelper> dialect_;
    TLiteralEscaping escaping_;  // Escape empty: the dialect's EscapeString
    bool customEscaping_ = false;
    std::vector<TColumnPlan> plans_;  // per position, from the last Prepare
};

}  // namespace velmora
