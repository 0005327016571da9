#pragma once
// What the create-table dialog holds and decides, without any widget: the
// table name and schema, the rows of the "Columns" and "Indexes" grids, the
// field type mode, and the rules behind its buttons (fill, insert, delete,
// type mode, "View SQL", OK with its validation). The window only moves values
// between its controls and this object and shows the messages it returns; the
// command line fills it and presses OK.

#include <memory>
#include <string>
#include <vector>

#include "engine/values/UNameList.h"
#include "mysql/read/UTableInfo.h"

namespace velmora {

class TTableCreator;

// A row of the "Columns" grid.
struct TColumnRow {
    std::string Name;            // clmFieldName
    std::string Type;            // clmDataType
    std::string DefaultValue;    // clmDefaultValue
    bool NotNull = false;        // clmNotNull
    bool PrimaryKey = false;     // clmPK
    bool AutoIncrement = false;  // clmAutoInc
    std::string Reason = {};     // why the type was detected, in words; empty for none
};

// A row of the "Indexes" grid.
struct TIndexRow {
    std::string Name;                 // clmIndexName
    std::string Columns;              // clmColumns: "a,b"
    std::string Kind = "NON_UNIQUE";  // clmIndexType: "UNIQUE" or "NON_UNIQUE"
};

// A refused input: the message and where the focus goes.
struct TFormProblem {
    std::string Message;  // empty: no problem
    std::string Control;  // "edtTableName", "grdColumns" or "grdIndexes"
    int Row = -1;         // 0-based grid row, -1 for none
    std::string Column;   // grid column's name ("clmFieldName", ...)
    explicit operator bool() const { return !Message.empty(); }
};

class TCreateTableForm {
public:
    static constexpr const char* kAutoDetect = "Auto Detect";

    // The creator is not owned and must outlive the form.
    explicit TCreateTableForm(TTableCreator& creator);
    ~TCreateTableForm();

    // "Auto Detect" followed by the creator's DefaultTypeChoices.
    std::vector<std::string> TypeModeChoices() const;

    // Empties both grids and fills the columns from name=type entries: each
    // name cleaned (CleanFieldName) and made unique ignoring case ("price",
    // "price_001"); an empty type is the creator's DefaultColumnType. The
    // types are remembered as detected; the type mode is "Auto Detect".
    void FillForCreation(const TNameValueList& fields);
    // Shows an existing table (read-only): columns with type, default and flags,
    // indexes with columns and kind.
    void FillForView(const TTableInfo& info);
    // "Auto Detect" puts back every row's detected type (by the row's name);
    // any other choice becomes every row's type.
    void SetTypeMode(const std::string& choice);
    // Unchecking "Not Null" also unchecks "Primary Key" and "Auto Increament".
    void SetNotNull(int row, bool checked);

    // A new empty row after `selected` (at the top when there is none);
    // returns its position.
    int InsertColumn(int selected);
    int InsertIndex(int selected);
    // Removes the row; without a selection the message "Please select the
    // COLUMN you want to delete." ("... INDEX ...") and nothing changes.
    std::string DeleteColumn(int selected);
    std::string DeleteIndex(int selected);

    // The OK checks, in order; the first failure is returned. A primary key on
    // a large-object type is also unticked.
    TFormProblem Validate();
    // The table description the grids hold (names, types, defaults trimmed).
    std::unique_ptr<TTableInfo> CollectTableInfo() const;
    // "View SQL": the statements for the grids, built but not run.
    std::string ViewSql();

    // What pressing OK did.
    struct TOkResult {
        TFormProblem Problem;                  // validation failed: nothing ran
        bool Executed = false;                 // statements were sent
        bool Created = false;                  // CREATE TABLE worked
        std::string Message;                   // "Table created." or "Table create failed."
        std::string Sql;                       // SqlText of the statements
        std::string Error;                     // the server's error when it failed
        std::vector<std::string> IndexErrors;  // failed index statements
    };
    // View-only: just closes. Otherwise validates, then builds and runs the
    // statements; Created becomes true when the table was created.
    TOkResult Ok();

    std::string TableName;                // edtTableName
    std::string SchemaName;               // cbbSchema's text
    std::vector<std::string> Schemas;     // cbbSchema's items
    std::string TypeMode = kAutoDetect;   // cbbFieldTypeMode
    std::vector<TColumnRow> Columns;      // grdColumns
    std::vector<TIndexRow> Indexes;       // grdIndexes
    TNameValueList DetectedTypes{false};  // name -> type when the grid was filled
    bool ViewOnly = false;
    bool Created = false;

    TTableCreator& Creator() { return creator_; }

private:
    // The cleaned name made unique against `taken`.
    std::string UniqueFieldName(std::string name, const TNameList& taken) const;

    TTableCreator& creator_;
    std::unique_ptr<TTableInfo> built_;  // what the creator last built from
};

}  // namespace velmora
