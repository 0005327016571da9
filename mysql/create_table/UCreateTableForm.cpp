/*
 * Keeps the state and rules of the create-table dialog apart from any widget. The fill methods
 * load the grids from detected types or from an existing table, and the row methods insert and
 * delete rows. Validate checks the inputs in a fixed order. CollectTableInfo turns the grids into
 * a TTableInfo, which ViewSql and Ok hand to the creator. The creator supplies the naming checks,
 * the type lists and the building and running of the SQL. built_ owns the last TTableInfo while
 * the creator is given only a raw pointer to it.
 */
#include "mysql/create_table/UCreateTableForm.h"

#include <cctype>
#include <cstdio>

#include "engine/values/UConvertUtil.h"
#include "mysql/create_table/UTableCreator.h"

namespace velmora {

namespace {

const char* const kNotSelectedColumn = "Please select the COLUMN you want to delete.";
const char* const kNotSelectedIndex = "Please select the INDEX you want to delete.";

// A valid selection inserts just below it; a selection of -1 or one past the end inserts at index
// 0. With rows 0..2 and selected = 1, the new row lands at index 2.
template <class Row>
int InsertRow(std::vector<Row>& rows, int selected) {
    int at = selected >= 0 && selected < static_cast<int>(rows.size()) ? selected + 1 : 0;
    rows.insert(rows.begin() + at, Row{});
    return at;
}

template <class Row>
std::string DeleteRow(std::vector<Row>& rows, int selected, const char* message) {
    // An out-of-range index returns the message and leaves the rows as they are; an empty string
    // means a row was removed.
    if (selected < 0 || selected >= static_cast<int>(rows.size())) return message;
    rows.erase(rows.begin() + selected);
    return {};
}

TFormProblem Problem(std::string message, std::string control, int row = -1,
                     std::string column = "") {
    return {std::move(message), std::move(control), row, std::move(column)};
}

// Case-insensitive membership, so "BLOB" and "blob" match the same entry in LobTypes.
bool SameTextInList(const std::vector<std::string>& list, const std::string& text) {
    for (const auto& entry : list)
        if (SameTextIgnoringCase(entry, text)) return true;
    return false;
}

}  // namespace

TCreateTableForm::TCreateTableForm(TTableCreator& creator) : creator_(creator) {}

TCreateTableForm::~TCreateTableForm() = default;

std::vector<std::string> TCreateTableForm::TypeModeChoices() const {
    std::vector<std::string> choices{kAutoDetect};
    choices.insert(choices.end(), creator_.DefaultTypeChoices.begin(),
                   creator_.DefaultTypeChoices.end());
    return choices;
}

// Each round cuts the name to MaxFieldNameLength() - 4 characters, which leaves room for a "_NNN"
// suffix. If the cut-off part starts with "_" and a digit, up to nine digits are read and the
// number continues from there; otherwise it starts at 1. A short taken name only gains a suffix,
// so "price" becomes "price_001". The loop repeats until the result is not in taken.
std::string TCreateTableForm::UniqueFieldName(std::string name, const TNameList& taken) const {
    const int keep = creator_.MaxFieldNameLength() - 4;
    while (taken.Contains(name)) {
        std::string kept(FirstChars(name, static_cast<std::size_t>(keep)));
        long number = 1;
        std::string remainder = name.substr(kept.size());
        if (remainder.size() > 1 && remainder[0] == '_' &&
            std::isdigit(static_cast<unsigned char>(remainder[1]))) {
            std::size_t digits = 1;
            while (digits < remainder.size() && digits < 10 &&
                   std::isdigit(static_cast<unsigned char>(remainder[digits])))
                ++digits;
            number = std::stol(remainder.substr(1, digits - 1)) + 1;
        }
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "_%03ld", number);
        name = kept + suffix;
    }
    return name;
}

// Detected types are stored under the final unique name. SetTypeMode's Auto Detect therefore finds
// them by the name shown in the grid, not by the source name.
void TCreateTableForm::FillForCreation(const TNameValueList& fields) {
    Columns.clear();
    Indexes.clear();
    DetectedTypes.Clear();
    TNameList taken;  // ignoring case, as the server compares column names
    for (int i = 0; i < fields.Count(); ++i) {
        std::string name = UniqueFieldName(creator_.CleanFieldName(fields.Name(i)), taken);
        taken.Add(name);
        TColumnRow row;
        row.Name = name;
        row.Type = fields.ValueAt(i).empty() ? creator_.DefaultColumnType : fields.ValueAt(i);
        DetectedTypes.SetValue(name, row.Type);
        Columns.push_back(std::move(row));
    }
    TypeMode = kAutoDetect;
}

// Columns follow the order of info.ColumnNames, and each index's kind is looked up by its name in
// IndexKinds. Setting ViewOnly makes Ok return without doing anything.
void TCreateTableForm::FillForView(const TTableInfo& info) {
    Columns.clear();
    Indexes.clear();
    DetectedTypes.Clear();
    ViewOnly = true;
    TableName = info.TableName;
    SchemaName = info.SchemaName;
    for (const auto& name : info.ColumnNames) {
        TFieldInfo field = info.Field(name);
        Columns.push_back({field.Name, field.TypeText, field.DefaultValue, field.NotNull,
                           field.PrimaryKey, field.AutoIncrement});
        DetectedTypes.SetValue(name, field.TypeText);
    }
    for (int i = 0; i < info.IndexColumns.Count(); ++i) {
        const std::string& name = info.IndexColumns.Name(i);
        Indexes.push_back({name, info.IndexColumns.ValueAt(i), info.IndexKinds.Value(name)});
    }
}

// Under Auto Detect, a row whose name is not in DetectedTypes keeps its current type; this covers
// an inserted or renamed row.
void TCreateTableForm::SetTypeMode(const std::string& choice) {
    TypeMode = choice;
    for (auto& row : Columns) {
        if (choice != kAutoDetect)
            row.Type = choice;
        else if (const std::string* detected = DetectedTypes.Find(row.Name))
            row.Type = *detected;
    }
}

void TCreateTableForm::SetNotNull(int row, bool checked) {
    if (row < 0 || row >= static_cast<int>(Columns.size())) return;
    Columns[row].NotNull = checked;
    // Clearing Not Null also clears the two flags that depend on it. Checking it leaves them as
    // they are.
    if (!checked) Columns[row].PrimaryKey = Columns[row].AutoIncrement = false;
}

int TCreateTableForm::InsertColumn(int selected) {
    return InsertRow(Columns, selected);
}

int TCreateTableForm::InsertIndex(int selected) {
    return InsertRow(Indexes, selected);
}

std::string TCreateTableForm::DeleteColumn(int selected) {
    return DeleteRow(Columns, selected, kNotSelectedColumn);
}

std::string TCreateTableForm::DeleteIndex(int selected) {
    return DeleteRow(Indexes, selected, kNotSelectedIndex);
}

// Returns at the first failure with the control, the 0-based row and the grid column to focus,
// while the message counts rows from 1. The order is: table name present and accepted by the
// creator, at least one column, then for each column its name, the creator's name check, its type,
// a primary key on a large-object type, and a duplicate name. Index rows go through the same
// checks, with their columns in place of a type.
TFormProblem TCreateTableForm::Validate() {
    const std::string table = Trim(TableName);
    if (table.empty()) return Problem("Please input Table Name", "edtTableName");
    if (std::string m = creator_.CheckTableName(table); !m.empty())
        return Problem(m, "edtTableName");
    if (Columns.empty()) return Problem("No Field, Please add", "grdColumns");

    for (int i = 0; i < static_cast<int>(Columns.size()); ++i) {
        TColumnRow& row = Columns[i];
        const std::string r = std::to_string(i + 1);
        const std::string name = Trim(row.Name);
        const std::string type = Trim(row.Type);
        if (name.empty())
            return Problem("Please input Field Name, Row: " + r, "grdColumns", i, "clmFieldName");
        if (std::string m = creator_.CheckFieldName(name); !m.empty())
            return Problem(m + " Row: " + r, "grdColumns", i, "clmFieldName");
        if (type.empty())
            return Problem("Please select Data Type, Row: " + r, "grdColumns", i, "clmDataType");
        // The primary-key tick is cleared before returning, so pressing OK again passes this
        // check.
        if (row.PrimaryKey && SameTextInList(creator_.LobTypes, type)) {
            row.PrimaryKey = false;
            return Problem("can not set primary key to data type " + type, "grdColumns", i,
                           "clmPK");
        }
        // Names are compared after trimming and with case, so "ID" and "id" pass here. The message
        // names the earlier row j as well as this one.
        for (int j = 0; j < i; ++j)
            if (Trim(Columns[j].Name) == name)
                return Problem("Duplicate column name \"" + name + "\" at row " +
                                   std::to_string(j + 1) + " and row " + r,
                               "grdColumns", i, "clmFieldName");
    }

    for (int i = 0; i < static_cast<int>(Indexes.size()); ++i) {
        const TIndexRow& row = Indexes[i];
        const std::string r = std::to_string(i + 1);
        const std::string name = Trim(row.Name);
        if (name.empty())
            return Problem("Please input Index Name, Row: " + r, "grdIndexes", i, "clmIndexName");
        if (std::string m = creator_.CheckIndexName(name); !m.empty())
            return Problem(m + " Row: " + r, "grdIndexes", i, "clmIndexName");
        if (Trim(row.Columns).empty())
            return Problem("Please input Columns, Row: " + r, "grdIndexes", i, "clmColumns");
        for (int j = 0; j < i; ++j)
            if (Trim(Indexes[j].Name) == name)
                return Problem("Duplicate index name \"" + name + "\" at row " +
                                   std::to_string(j + 1) + " and row " + r,
                               "grdIndexes", i, "clmIndexName");
    }
    return {};
}

// Any Kind other than exactly "UNIQUE" is recorded as "NON_UNIQUE". SchemaName is copied
// untrimmed.
std::unique_ptr<TTableInfo> TCreateTableForm::CollectTableInfo() const {
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = SchemaName;
    info->TableName = Trim(TableName);
    for (const auto& row : Columns)
        info->AddColumn(Trim(row.Name), Trim(row.Type), row.NotNull, row.PrimaryKey,
                        row.AutoIncrement, Trim(row.DefaultValue));
    for (const auto& row : Indexes) {
        const std::string name = Trim(row.Name);
        info->IndexColumns.SetValue(name, Trim(row.Columns));
        info->IndexKinds.SetValue(name, row.Kind == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
    }
    return info;
}

// Builds from a fresh snapshot without validating, so it also produces SQL for incomplete grids;
// nothing is executed.
std::string TCreateTableForm::ViewSql() {
    built_ = CollectTableInfo();
    creator_.SetTable(built_.get());
    creator_.Build();
    return creator_.SqlText();
}

// A view-only form returns an empty result: no problem and Executed false. A validation failure
// returns before anything is built. Otherwise Executed is true even when creation fails, and
// LastError and IndexErrors are copied for display. Created is mirrored on the form so that
// ShowForCreation can return it.
TCreateTableForm::TOkResult TCreateTableForm::Ok() {
    TOkResult result;
    if (ViewOnly) return result;
    result.Problem = Validate();
    if (result.Problem) return result;
    built_ = CollectTableInfo();
    creator_.SetTable(built_.get());
    result.Created = creator_.BuildAndExecute();
    result.Executed = true;
    result.Message = result.Created ? "Table created." : "Table create failed.";
    result.Sql = creator_.SqlText();
    result.Error = creator_.LastError;
    result.IndexErrors = creator_.IndexErrors;
    Created = result.Created;
    return result;
}

}  // namespace velmora
