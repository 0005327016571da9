#pragma once
// Builds and runs the statements that create a table: one CREATE TABLE and one
// CREATE INDEX per index, from a TTableInfo. A database kind specialises the
// slots below (TMysqlTableCreator); the create-table dialog and the command
// line use the name cleaning and the name checks to turn source column names
// into names the server accepts.
//
// Names from the data (column names of an RDF file, a typed table name) reach
// the statement only quoted by QuoteIdentifier, and defaults only as escaped
// literals, so no input changes what the statement does.

#include <memory>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/values/UNameList.h"
#include "mysql/read/UTableInfo.h"

namespace velmora {

class TDBHelper;
class TSqlExecutor;

class TTableCreator : public TObject {
public:
    TTableCreator();
    ~TTableCreator() override;

    // Fills the kind's type lists, makes the dialect and takes the default type
    // choices. The kind's constructor calls it (virtual slots do not dispatch
    // from a base constructor).
    void Init();
    // The "DefaultFieldType" setting, when set, becomes the type of a column
    // without one.
    void UseDefaultFieldType(const std::string& type);

    // Trim; drop QuoteChars and RemovedChars; replace ReplacedChars and
    // WideChars by "_"; cut to MaxTableNameLength; NameCase.
    std::string CleanTableName(const std::string& text) const;
    // As CleanTableName, with the dotted-path rule before the replacement
    // ("items.item.name" -> "item_name") and MaxFieldNameLength.
    std::string CleanFieldName(const std::string& text) const;
    // A message, or empty when the name is acceptable: too long ("Table Name
    // length can not > 64."), or holding RemovedChars / ReplacedChars ("Table
    // Name can not contain char \" - \".").
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;

    // The table to build (not owned; must outlive Build and Execute).
    void SetTable(const TTableInfo* table) { table_ = table; }
    const TTableInfo* Table() const { return table_; }
    // Builds CreateSql and IndexStatements.
    void Build();
    // Runs CreateSql, then (when it worked) every index statement; a failing
    // index statement is recorded in IndexErrors but does not fail the
    // creation. Returns the success of CREATE TABLE; LastError holds the
    // statement and the server's message otherwise.
    bool Execute();
    bool BuildAndExecute();
    // CreateSql + CR LF + every index statement followed by CR LF.
    std::string SqlText() const;
    // Whether the server reads a backslash in a string literal as an escape (it
    // does unless sql_mode has NO_BACKSLASH_ESCAPES); decides how defaults are
    // escaped.
    void SetBackslashEscapes(bool on) { backslashEscapes_ = on; }

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
    // The quoted table name, preceded by the quoted schema and "." when there
    // is a schema.
    virtual std::string QualifiedTableName() const;
    virtual std::string ColumnTypeText(const std::string& type) const { return type; }
    // The default of the column being emitted (Field).
    virtual std::string DefaultClause() const = 0;
    virtual std::string AutoIncrementClause() const = 0;
    virtual std::string TableOptions() const { return {}; }
    virtual void FillDataTypes() = 0;
    virtual void FillLobTypes() = 0;
    // Runs the statements (not owned).
    virtual void SetExecutor(TSqlExecutor* executor) { executor_ = executor; }
    virtual int MaxTableNameLength() const { return 255; }
    // Also the limit of index and constraint names.
    virtual int MaxFieldNameLength() const { return 255; }
    virtual std::string NameCase(const std::string& name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefault() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }
    // A name as it stands in a statement (the dialect's quoting here).
    virtual std::string QuoteIdentifier(const std::string& name) const;

    std::string CreateSql;                        // the CREATE TABLE statement last built
    std::vector<std::string> IndexStatements;     // the CREATE INDEX statements last built
    std::vector<std::string> QuoteChars;          // removed from names
    std::vector<std::string> RemovedChars;        // removed; refused in typed names
    std::vector<std::string> ReplacedChars;       // become "_"; refused in typed names
    std::vector<std::string> WideChars;           // full-width parentheses; become "_"
    TNameList UniqueColumnNames;                  // final column names of the last Build
    std::string DefaultColumnType;                // type of a column without one
    std::vector<std::string> DataTypes;           // offered in the dialog's type list
    std::vector<std::string> DefaultTypeChoices;  // the options' default field types
    std::vector<std::string> LobTypes;            // types that cannot carry a primary key
    std::string LastError;                        // of the last failed Execute
    std::vector<std::string> IndexErrors;         // failed index statements of the last Execute

protected:
    // The name itself when it is a plain identifier (letters, digits, "_",
    // "$", not only digits), else QuoteIdentifier: index and constraint names
    // stay as typed where the server reads them unquoted.
    std::string IdentifierText(const std::string& name) const;
    // The text for the inside of a string literal.
    std::string LiteralText(const std::string& value) const;

    TFieldInfo Field;  // the column being emitted
    std::unique_ptr<TDBHelper> dbHelper_;
    bool backslashEscapes_ = true;

private:
    std::string CleanName(const std::string& text, int maxLength, bool dottedPath) const;
    std::string CheckName(const std::string& what, const std::string& name, int maxLength) const;
    // Runs one statement; false with `error` set when it fails.
    bool Run(const std::string& sql, std::string& error);
    // The parts of Build, once the final column names are known.
    void BuildCreateSql(const TNameList& notNull, int maxName);
    void BuildIndexStatements(const TNameList& keyColumns, int maxName);

    const TTableInfo* table_ = nullptr;  // not owned
    TSqlExecutor* executor_ = nullptr;   // not owned
};

// The table creator registered for a kind word or provider name ("U" + kind +
// "TableCreator.T" + kind + "TableCreator"); registry errors pass to the caller.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kindOrProvider);

// "items.item.name" -> "item.name"; "order-x.xid" -> "order.xid" (see
// CleanFieldName). Exposed for the tests.
std::string ApplyDottedPathRule(const std::string& name);

}  // namespace velmora
