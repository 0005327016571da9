#pragma once
// The dialect of a database kind: how names are quoted, texts escaped, rows
// limited and dates converted, and the shape of its upsert statement. Every
// statement builder, dictionary and writer makes its own dialect through
// CreateDBHelper and owns it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/values/UFieldType.h"
#include "engine/values/UNameList.h"

namespace velmora {

class TDBHelper : public TObject {
public:
    // A name as the database reads it (base: unchanged).
    virtual std::string QuoteName(std::string_view name) const { return std::string(name); }
    // A text made fit for the inside of a string literal of an SQL file
    // (base: every "'" doubled).
    virtual std::string EscapeString(std::string_view text) const;
    // Rows are written inside transactions.
    virtual bool UseTransaction() const { return true; }
    // Rows per commit.
    virtual int CommitInterval() const { return 1000; }
    // The statement that inserts a row or, when the key exists, updates every
    // field but keyField. valueExprs and fieldNames are parallel.
    virtual std::string GetUpsertSql(const std::string& schema, const std::string& table,
                                     const std::vector<std::string>& valueExprs,
                                     const std::vector<std::string>& fieldNames,
                                     const std::string& keyField) const = 0;
    // A parameter in a statement: ":" + name. The column type is for kinds
    // that cast.
    virtual std::string GetParamExpr(std::string_view paramName, std::string_view columnType) const;
    // A large-object parameter: ":" + name.
    virtual std::string GetLobParamExpr(std::string_view paramName,
                                        std::string_view columnType) const;
    // Date texts are turned into dates by a function in the statement.
    virtual bool ConvertsDatesInSql() const = 0;
    // That function's name. Base: empty, or the error "Class: <class> Should
    // implement GetStringToDateFunction" for a kind that converts in SQL.
    virtual std::string GetStringToDateFunction(TFieldType fieldType) const;
    // The statement limited to n rows (base: unchanged).
    virtual std::string AddRowLimit(std::string_view statement, int n) const {
        return std::string(statement);
    }
    // The type word of text large objects in new tables.
    virtual std::string GetClobTypeName() const { return "CLOB"; }
    // A query window may count the statement's rows.
    virtual bool CanCountRecords(std::string_view statement) const { return true; }
    // Final say over the column types of a table about to be created
    // (name -> type text; base: nothing).
    virtual void AdjustColumnTypes(TNameValueList& columns) const {}
    // Inside a string literal a backslash escapes the next character (so the
    // scanner of filled-in statements knows where literals end).
    virtual bool UsesBackslashEscapes() const { return false; }

    // QuoteName of the trimmed table, preceded by QuoteName of the trimmed schema
    // and "." when that is not empty.
    std::string GetQualifiedName(std::string_view schema, std::string_view table) const;
    // The names, each quoted, joined by ",".
    std::string QuoteNames(const std::vector<std::string>& names) const;
};

// The dialect registered for a kind word or provider name ("U" + kind word +
// "DBHelper.T" + kind word + "DBHelper"). Registry errors pass to the caller:
// "Can not find class type: <name>", "Cast Error: TObject to TDBHelper, ...".
std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kindOrProvider);

}  // namespace velmora
