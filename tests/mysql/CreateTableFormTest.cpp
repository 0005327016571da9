// The create-table form without widgets or server: filling from detected
// types, the type mode, the grid buttons and the OK validation with its
// messages in order.
#include <gtest/gtest.h>

#include "mysql/create_table/UCreateTableCommand.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UMysqlTableCreator.h"
#include "mysql/create_table/UTableCreateHelper.h"
#include "mysql/read/USqlExecutor.h"

namespace velmora {
namespace {

// Column names in grid order, for comparing whole lists.
std::vector<std::string> Names(const TCreateTableForm& form) {
    std::vector<std::string> names;
    for (const auto& row : form.Columns) names.push_back(row.Name);
    return names;
}

// Keeps entries in the given order, including repeated names, which the fill test needs as
// separate rows.
TNameValueList List(std::initializer_list<std::pair<const char*, const char*>> entries) {
    TNameValueList list(true);
    for (const auto& [name, value] : entries) list.Add(name, value);
    return list;
}

// creator is declared before form, so it is already constructed when form is initialised with a
// reference to it.
class FormTest : public ::testing::Test {
protected:
    TMysqlTableCreator creator;
    TCreateTableForm form{creator};
};

// Names are lowercased and stripped of punctuation, and dots become underscores. Repeats are
// matched after cleaning, ignoring case. The third "PRICE" collides with both "price" and
// "price_001", so it ends up as "price_001_001".
TEST_F(FormTest, FillCleansNamesAndNumbersRepeats) {
    form.FillForCreation(List({{"Price", "float"},
                               {"price", "bigint"},
                               {"PRICE", ""},
                               {"items.item.name", "text"},
                               {"Amount (USD)", "float"},
                               {"amount.usd", "float"}}));
    EXPECT_EQ(Names(form), (std::vector<std::string>{"price", "price_001", "price_001_001",
                                                     "item_name", "amount_usd", "amount_usd_001"}));
    EXPECT_EQ(form.Columns[1].Type, "bigint");
    EXPECT_EQ(form.Columns[2].Type, "varchar(255)");  // no detected type: the default
    EXPECT_EQ(form.TypeMode, "Auto Detect");

    // At the length limit the suffix replaces the end and counts on.
    const std::string a70(70, 'a');
    // The 70-character names are cut to 64. Each repeat is cut to 60 so that "_001" fits in
    // exactly 64 characters, and the third repeat counts on to "_002" instead of nesting suffixes.
    form.FillForCreation(List({{a70.c_str(), ""}, {a70.c_str(), ""}, {a70.c_str(), ""}}));
    const std::string a60(60, 'a');
    EXPECT_EQ(Names(form),
              (std::vector<std::string>{std::string(64, 'a'), a60 + "_001", a60 + "_002"}));
}

TEST_F(FormTest, TypeModeOverwritesAndAutoDetectRestores) {
    // 79 sampled string columns: the row-size rule makes them all "text".
    TNameValueList fieldTypes(true);
    // 79 string columns plus one integer column. The integer column is detected as bigint and is
    // not affected by the row-size rule.
    for (int i = 0; i < 79; ++i) fieldTypes.Add("c" + std::to_string(i), "ftString");
    fieldTypes.Add("n", "ftInteger");
    TTableCreateHelper helper;
    helper.Prepare(fieldTypes, "Mysql");
    form.FillForCreation(helper.ColumnTypes);
    EXPECT_EQ(form.Columns[0].Type, "text");
    EXPECT_EQ(form.Columns[78].Type, "text");
    EXPECT_EQ(form.Columns[79].Type, "bigint");
    // The choices are Auto Detect and the two string types the columns could be forced to.
    EXPECT_EQ(form.TypeModeChoices(),
              (std::vector<std::string>{"Auto Detect", "varchar(255)", "text"}));

    // A forced type overwrites every row, even the bigint one. Auto Detect brings back the
    // detected types, so the form must keep them separately from the rows.
    form.SetTypeMode("varchar(255)");
    for (const auto& row : form.Columns) EXPECT_EQ(row.Type, "varchar(255)");
    form.SetTypeMode("Auto Detect");
    EXPECT_EQ(form.Columns[0].Type, "text");
    EXPECT_EQ(form.Columns[79].Type, "bigint");

    // With 78 string columns the row-size rule does not apply, so the threshold lies between 78
    // and 79.
    fieldTypes.Clear();
    for (int i = 0; i < 78; ++i) fieldTypes.Add("c" + std::to_string(i), "ftString");
    helper.Prepare(fieldTypes, "Mysql");
    EXPECT_EQ(helper.ColumnTypes.ValueAt(77), "varchar(255)");
}

TEST_F(FormTest, GridButtons) {
    // InsertColumn returns the new row's index. With a row selected, the new row goes right after
    // it, so the second insert at 0 pushes the first blank row down.
    EXPECT_EQ(form.InsertColumn(-1), 0);  // empty grid: at the top
    form.Columns[0].Name = "a";
    EXPECT_EQ(form.InsertColumn(0), 1);  // after the selected row
    EXPECT_EQ(form.InsertColumn(0), 1);
    EXPECT_EQ(form.Columns.size(), 3u);
    EXPECT_EQ(form.DeleteColumn(-1), "Please select the COLUMN you want to delete.");
    // No index exists yet, so asking for index 0 gives the selection message.
    EXPECT_EQ(form.DeleteIndex(0), "Please select the INDEX you want to delete.");
    EXPECT_EQ(form.DeleteColumn(0), "");
    EXPECT_EQ(form.Columns.size(), 2u);
    EXPECT_EQ(form.Columns[0].Name, "");

    // Clearing not-null also clears the primary-key and auto-increment flags.
    form.Columns[0] = {"id", "int", "", true, true, true};
    form.SetNotNull(0, false);
    EXPECT_FALSE(form.Columns[0].PrimaryKey);
    EXPECT_FALSE(form.Columns[0].AutoIncrement);
}

TEST_F(FormTest, ValidationMessagesInOrder) {
    struct Case {
        const char* what;
        std::function<void(TCreateTableForm&)> change;
        const char* message;
        const char* control;
        int row;
    };
    const std::string n65(65, 'n');
    // Row is the zero-based grid row, or -1 when the problem is not in a grid. The messages give
    // the row counted from one.
    const Case cases[] = {
        {"valid", [](TCreateTableForm&) {}, "", "", -1},
        {"no table name", [](TCreateTableForm& f) { f.TableName = "  "; },
         "Please input Table Name", "edtTableName", -1},
        {"long table name", [&](TCreateTableForm& f) { f.TableName = n65; },
         "Table Name length can not > 64.", "edtTableName", -1},
        {"no columns", [](TCreateTableForm& f) { f.Columns.clear(); }, "No Field, Please add",
         "grdColumns", -1},
        {"empty field name", [](TCreateTableForm& f) { f.Columns[1].Name = " "; },
         "Please input Field Name, Row: 2", "grdColumns", 1},
        {"bad field name", [](TCreateTableForm& f) { f.Columns[0].Name = "a-b"; },
         "Field Name can not contain char \" - \". Row: 1", "grdColumns", 0},
        {"no type", [](TCreateTableForm& f) { f.Columns[1].Type = ""; },
         "Please select Data Type, Row: 2", "grdColumns", 1},
        {"key on a large object",
         [](TCreateTableForm& f) {
             f.Columns[1].Type = "LongText";
             f.Columns[1].PrimaryKey = true;
         },
         "can not set primary key to data type LongText", "grdColumns", 1},
        {"duplicate column", [](TCreateTableForm& f) { f.Columns[2].Name = " id "; },
         "Duplicate column name \"id\" at row 1 and row 3", "grdColumns", 2},
        // Case matters here; the statement builder renames such a repeat.
        {"columns differing in case", [](TCreateTableForm& f) { f.Columns[2].Name = "ID"; }, "", "",
         -1},
        {"empty index name", [](TCreateTableForm& f) { f.Indexes[0].Name = ""; },
         "Please input Index Name, Row: 1", "grdIndexes", 0},
        {"bad index name", [](TCreateTableForm& f) { f.Indexes[1].Name = "ix(2)"; },
         "Index Name can not contain char \" ( ) \". Row: 2", "grdIndexes", 1},
        {"index without columns", [](TCreateTableForm& f) { f.Indexes[1].Columns = " "; },
         "Please input Columns, Row: 2", "grdIndexes", 1},
        {"duplicate index", [](TCreateTableForm& f) { f.Indexes[1].Name = "ix1"; },
         "Duplicate index name \"ix1\" at row 1 and row 2", "grdIndexes", 1},
        // The first problem wins.
        {"two problems",
         [](TCreateTableForm& f) {
             f.Columns[2].Type = "";
             f.Indexes[0].Name = "";
         },
         "Please select Data Type, Row: 3", "grdColumns", 2},
    };
    // Each case is applied to a fresh valid form, so only its own change is judged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.TableName = "person";
        form.Columns = {{"id", "int", ""}, {"name", "varchar(255)", ""}, {"born", "datetime", ""}};
        form.Indexes = {{"ix1", "name", "UNIQUE"}, {"ix2", "born,name"}};
        c.change(form);
        TFormProblem p = form.Validate();
        EXPECT_EQ(p.Message, c.message);
        EXPECT_EQ(p.Control, c.control);
        EXPECT_EQ(p.Row, c.row);
    }
    // The refused key is also unticked.
    form.Columns = {{"id", "longtext", "", false, true}};
    form.Indexes.clear();
    EXPECT_TRUE(form.Validate());
    EXPECT_FALSE(form.Columns[0].PrimaryKey);
    EXPECT_FALSE(form.Validate());
}

class TRecordingExecutor : public TSqlExecutor {
public:
    // Records the statement before it may throw, so failed statements are counted too.
    bool ExecuteSql(const std::string& text) override {
        Statements.push_back(text);
        if (Fail) throw std::runtime_error(text + "\nTable 't' already exists");
        return true;
    }
    std::vector<std::string> Statements;
    bool Fail = false;
};

TEST_F(FormTest, OkRunsOnlyValidInputAndReportsTheOutcome) {
    TRecordingExecutor executor;
    creator.SetExecutor(&executor);
    form.TableName = " t ";
    form.Columns = {{" id ", " int ", "", false, true}, {"v", "varchar(9)", " x "}};
    form.Indexes = {{"iv", " v ", "UNIQUE"}};

    // ViewSql builds the statements without running them. Names, types, default values and index
    // columns are trimmed, and the key constraint is named after the table.
    std::string preview = form.ViewSql();
    EXPECT_TRUE(executor.Statements.empty());
    EXPECT_EQ(preview,
              "create table `t` (\r\n`id` int not null ,\r\n`v` varchar(9) DEFAULT 'x'  not null ,"
              "\r\nCONSTRAINT pk_t PRIMARY KEY(`id`)\r\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
              "COLLATE=utf8mb4_general_ci\r\ncreate unique index iv on `t` (`v`)\r\n");

    // Ok runs the create statement and the index statement, which makes two calls, and returns the
    // same SQL as the preview.
    auto ok = form.Ok();
    EXPECT_TRUE(ok.Created);
    EXPECT_TRUE(form.Created);
    EXPECT_EQ(ok.Message, "Table created.");
    EXPECT_EQ(ok.Sql, preview);
    EXPECT_EQ(executor.Statements.size(), 2u);

    executor.Statements.clear();
    executor.Fail = true;
    // Reset because the previous Ok set Created. A failure leaves it false and passes the
    // exception text on as Error.
    form.Created = false;
    ok = form.Ok();
    EXPECT_FALSE(ok.Created);
    EXPECT_FALSE(form.Created);
    EXPECT_EQ(ok.Message, "Table create failed.");
    EXPECT_NE(ok.Error.find("already exists"), std::string::npos);

    executor.Statements.clear();
    form.TableName = "";
    // A validation problem stops Ok before anything is executed.
    ok = form.Ok();
    EXPECT_EQ(ok.Problem.Message, "Please input Table Name");
    EXPECT_FALSE(ok.Executed);
    EXPECT_TRUE(executor.Statements.empty());
}

TEST_F(FormTest, ViewOnlyShowsATableAndOkOnlyCloses) {
    TTableInfo info;
    info.TableName = "person";
    info.AddColumn("id", "int", true, true, true);
    info.AddColumn("name", "varchar(255)", false, false, false, "x");
    info.AddIndexColumn("ixname", "name", "UNIQUE");
    // FillForView sets ViewOnly. In view-only mode Ok neither executes nor marks the form as
    // created.
    form.FillForView(info);
    EXPECT_TRUE(form.ViewOnly);
    ASSERT_EQ(form.Columns.size(), 2u);
    EXPECT_TRUE(form.Columns[0].PrimaryKey && form.Columns[0].AutoIncrement);
    EXPECT_EQ(form.Columns[1].DefaultValue, "x");
    ASSERT_EQ(form.Indexes.size(), 1u);
    EXPECT_EQ(form.Indexes[0].Kind, "UNIQUE");
    auto ok = form.Ok();
    EXPECT_FALSE(ok.Executed);
    EXPECT_FALSE(form.Created);
}

TEST(CreateTableCommand, FieldsFromNamesOnly) {
    TMysqlTableCreator creator;
    TTableCreateHelper helper;
    // The table name is lowercased, and spaces and parentheses become underscores or are dropped.
    helper.SuggestedTableName = "My Table (2020)";
    for (const char* name : {"a", "", "a", "a", "b"}) helper.NamesOnly.Add(name);
    TCreateTableCommand command(creator, helper, nullptr);
    bool shown = false;
    // The callback stands in for the dialog and only checks the form. An empty name becomes field_
    // plus its position, and repeats are numbered _2, _3 here, not _001.
    command.ShowDialog = [&](TCreateTableForm& form) {
        shown = true;
        EXPECT_EQ(form.TableName, "my_table_2020");
        EXPECT_EQ(Names(form), (std::vector<std::string>{"a", "field_1", "a_2", "a_3", "b"}));
    };
    EXPECT_FALSE(command.ShowForCreation());
    EXPECT_TRUE(shown);
    // Fields keeps "Field_1" with a capital letter and the default type, apart from the form's
    // lowercase row name.
    EXPECT_EQ(command.Fields.Name(1), "Field_1");
    EXPECT_EQ(command.Fields.ValueAt(1), "varchar(255)");
}

}  // namespace
}  // namespace velmora
