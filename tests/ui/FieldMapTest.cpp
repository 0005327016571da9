// The column map of the destination page without a server: the automatic
// mapping's three tries, the page's three messages with the row selected, the
// update key check, and the grid's way into the models and back. And the
// "Save Session" dialog's name rules.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "engine/io/UTableStruct.h"
#include "mysql/write/UTableDestOptions.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"
#include "ui/parts/UTableFieldMapController.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/USaveSessionDlg.h"
#include "ui/wizard/USetTableDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"
#include "ui_USaveSessionDlg.h"

namespace velmora {
namespace {

using V = TFieldMapView;
using Names = std::vector<std::string>;

// A source whose columns are given.
class TColumnsSource : public TFileSourceOptions {
public:
    // Fills the column list directly, so the controller sees these columns without reading a file.
    void SetColumns(Names names) { allColumnNames_ = std::move(names); }
};

// The destination page's column map over a source and a table's fields.
struct FieldMap {
    // Delegates with a null source, which skips the refresh in the other constructor. The columns
    // are set first and only then is the grid refreshed, since the refresh reads them.
    FieldMap(const Names& columns, const Names& fields) : FieldMap(fields, nullptr) {
        source.SetColumns(columns);
        controller.RefreshFromDest();
    }
    // Over another source, prepared already.
    FieldMap(const Names& fields, TSourceOptions* other) : factory(dialogs) {
        // The table's field names are set before Init, so the first refresh can map onto them.
        dest.TableStruct->DBFieldNames.Assign(fields);
        package.FindControls(&page);
        controller.Services = &factory;
        controller.SetSource(other ? other : &source);
        controller.SetDestOptions(&dest);
        // Init comes after Services, source and destination are set, because it works over them.
        controller.Init(&package);
        // A source passed in has its columns already, so only it is refreshed here.
        if (other) controller.RefreshFromDest();
    }
    // One entry per source column; an empty string means the row maps to no table field.
    Names Mapped() const {
        Names fields;
        for (int row = 0; row < controller.MapView().RowCount(); ++row)
            fields.push_back(controller.MapView().GetDestField(row));
        return fields;
    }
    QTableWidget* Grid() const { return package.grdFields; }
    int SelectedRow() const { return Grid()->currentRow(); }

    // Declaration order matters: dialogs must exist before factory, which is built from it, and
    // page before the package that binds to it.
    test::TScriptedDialogs dialogs;
    TWindowSessionObjectFactory factory;
    TSetTableDlg page;
    TFieldMapUIPackage package;
    TColumnsSource source;
    TTableDestOptions dest;
    TTableFieldMapController controller;
};

struct MapCase {
    const char* name;
    Names columns, fields, expected;
};

TEST(FieldMap, MapsByNameThenByUnderscoredNameThenByPosition) {
    const MapCase cases[] = {
        {"letter case is ignored", {"Name", "age"}, {"NAME", "AGE", "id"}, {"NAME", "AGE"}},
        {"separators become underscores",
         {"order.date", "a:b", "c\\d", "e/f"},
         {"order_date", "a_b", "c_d", "e_f", "x"},
         {"order_date", "a_b", "c_d", "e_f"}},
        {"by position with as many fields", {"x", "y"}, {"first", "second"}, {"first", "second"}},
        {"a name still wins over the position",
         {"second", "y"},
         {"first", "second"},
         {"second", "second"}},
        {"no position with other counts", {"x", "Name"}, {"a", "b", "name"}, {"", "name"}},
        {"no table fields: nothing", {"x"}, {}, {""}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        FieldMap map(c.columns, c.fields);
        EXPECT_EQ(map.Mapped(), c.expected);
        // Every row starts included, shows its source column unchanged, and has "NULL" as its
        // NULLIF.
        for (int row = 0; row < map.controller.MapView().RowCount(); ++row) {
            EXPECT_TRUE(map.controller.MapView().Included(row));
            EXPECT_EQ(map.controller.MapView().Cell(row, V::kFileColumn), c.columns[row]);
            EXPECT_EQ(map.controller.MapView().Cell(row, V::kNullIf), "NULL");
        }
    }
}

TEST(FieldMap, TheGridHasTheFiveColumnsAndANameOutsideTheTableIsNoField) {
    FieldMap map({"Name"}, {"NAME"});
    QStringList headers;
    // Only visible columns are collected, because the several-values column stays hidden for a
    // source that is not an RDF file.
    for (int column = 0; column < map.Grid()->columnCount(); ++column)
        if (!map.Grid()->isColumnHidden(column))
            headers << map.Grid()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({"Include", "File Column", "Table Field", "Date/Number Format",
                                    "NULLIF"}))
        << "\"Several Values\" only for the Relational view of an RDF file";
    EXPECT_FALSE(map.Grid()->item(0, V::kFileColumn)->flags() & Qt::ItemIsEditable);
    // A typed name that is not one of the table's fields reads back as no field at all.
    map.Grid()->item(0, V::kFieldName)->setText("GONE");
    EXPECT_EQ(map.controller.MapView().GetDestField(0), "");
}

TEST(FieldMap, PageMessagesSelectTheRowInQuestion) {
    struct Case {
        const char* name;
        std::function<void(FieldMap&)> edit;
        std::string message;
        int selected;  // -1: no row
    };
    // The message numbers are row plus one: row 1 is "field #2" and the clash of row 2 with row 0
    // reads "#3" and "#1".
    const Case cases[] = {
        {"no row included", [](FieldMap& m) { m.package.btnSelectNone->click(); },
         "please select table fields.", -1},
        {"an included row without a field",
         [](FieldMap& m) { m.Grid()->item(1, V::kFieldName)->setText(""); },
         "please config field #2", 1},
        {"two rows to one field",
         [](FieldMap& m) { m.Grid()->item(2, V::kFieldName)->setText("A"); },
         "field #3 should not same as field #1 please change it.", 2},
        {"an excluded duplicate does not count",
         [](FieldMap& m) {
             m.Grid()->item(2, V::kFieldName)->setText("A");
             m.Grid()->item(2, V::kInclude)->setCheckState(Qt::Unchecked);
         },
         "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldMap map({"a", "b", "c"}, {"A", "B", "C"});
        // The current cell is cleared first, so a selected row afterwards can only come from
        // Validate itself.
        map.Grid()->setCurrentCell(-1, -1);
        c.edit(map);
        EXPECT_EQ(map.controller.Validate(), c.message.empty());
        // A passing check shows no message and leaves no row selected.
        EXPECT_EQ(map.dialogs.Messages, c.message.empty() ? Names{} : Names{c.message});
        EXPECT_EQ(map.SelectedRow(), c.selected);
    }
}

TEST(FieldMap, AnUpdateKeyMustBeMappedByAnIncludedRow) {
    FieldMap map({"id", "name"}, {"id", "name"});
    map.dest.TableOptions.UpdateKey = "id";
    EXPECT_TRUE(map.controller.Validate());
    // Once the row holding "id" is excluded, the update key is no longer mapped, and Validate
    // fails with that key in its message.
    map.Grid()->item(0, V::kInclude)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(map.controller.Validate());
    EXPECT_EQ(map.dialogs.Messages, Names{"Please check Update Key: id"});
}

TEST(FieldMap, TheGridGoesIntoTheModelsAndComesBack) {
    FieldMap map({"s", "title", "skipped", "year"}, {"S", "TITLE", "YEAR"});
    // Excluding row 2 drops "skipped". The saved positions are then 0, 1 and 3, and only the three
    // included fields reach the destination.
    map.Grid()->item(2, V::kInclude)->setCheckState(Qt::Unchecked);
    map.Grid()->item(3, V::kNullIf)->setText("n/a");
    map.controller.SaveOptions();
    EXPECT_TRUE(map.source.MapColumns);
    EXPECT_EQ(map.source.SelectedIndexes, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(map.source.SelectedNames, (Names{"s", "title", "year"}));
    EXPECT_EQ(map.dest.Fields.Items(), (Names{"S", "TITLE", "YEAR"}));
    // NULLIF values are stored under the table field name, not the source column.
    EXPECT_EQ(map.dest.FieldNullValues.Value("YEAR"), "n/a");

    // What a session file gives back fills a rebuilt grid the same way.
    map.controller.RefreshFromDest();
    // Loading after a rebuild puts back the excluded row as unchecked with no field, along with
    // the typed NULLIF.
    map.controller.LoadOptions();
    EXPECT_EQ(map.Mapped(), (Names{"S", "TITLE", "", "YEAR"}));
    EXPECT_FALSE(map.controller.MapView().Included(2));
    EXPECT_EQ(map.controller.MapView().Cell(3, V::kNullIf), "n/a");
}

// The Relational view of an RDF file: each column's policy for several values
// (the session's, or its own), saved only where it differs from the
// session's; the profile read in the background marks the flagged columns.
TEST(FieldMap, RelationalColumnsShowTheirPolicyAndTheirProfilesFlags) {
    test::TempDir tmp;
    TRdfSourceOptions rdf;
    rdf.DataViewMode = "Relational";
    // Book b1 has two tag values, one of which holds a comma, and b2 has one. The "n" values are a
    // number on b1 and a string on b2.
    rdf.SetFileName(tmp.Write("books.ttl",
                              "@prefix ex: <http://example.org/> .\n"
                              "ex:b1 a ex:Book ; ex:tag \"red, green\", \"blue\" ; ex:n 1 .\n"
                              "ex:b2 a ex:Book ; ex:tag \"red\" ; ex:n \"2\" .\n"));
    rdf.SetClassType("ex:Book");
    // "First" is the session's policy. ex_tag has its own, and "elsewhere" names no column of this
    // file.
    rdf.MultiValues = TMultiValues::First;
    rdf.MultiValueColumns = {{"ex_tag", TMultiValues::Json}, {"elsewhere", TMultiValues::Table}};
    // The source is prepared before the map is built, since that constructor refreshes from it
    // straight away.
    rdf.Prepare();
    FieldMap map({"uri", "type", "tag", "n"}, &rdf);
    ASSERT_FALSE(map.Grid()->isColumnHidden(V::kMultiValues));
    TFieldMapView& view = map.controller.MapView();
    ASSERT_EQ(view.RowCount(), 4);
    EXPECT_EQ(view.Cell(2, V::kFileColumn), "ex_tag");
    // ex_tag shows its own "Json" policy, while ex_n falls back to the session's "First".
    EXPECT_EQ(view.Cell(2, V::kMultiValues), "Json");
    EXPECT_EQ(view.Cell(3, V::kMultiValues), "First");
    // The policy cell of the subject row is disabled.
    EXPECT_FALSE(map.Grid()->item(0, V::kMultiValues)->flags() & Qt::ItemIsEnabled)
        << "the subject has one value";

    bool shown = false;
    // The callback marks when the background profile has been shown, and ProcessUntil runs the
    // event loop until then.
    map.controller.OnFlagsShown = [&] { shown = true; };
    ASSERT_TRUE(test::ProcessUntil([&] { return shown; }));
    // "1 subject, up to 2 on one" comes from b1's two tags, and the comma comes from "red, green".
    EXPECT_EQ(view.Flags(2),
              "several values on 1 subject, up to 2 on one; a value holds \",\": joined values "
              "cannot be split again");
    EXPECT_EQ(view.Flags(3), "values of 2 datatypes");
    EXPECT_EQ(view.Flags(0), "");
    // Only flagged rows get an icon on their file column.
    EXPECT_FALSE(map.Grid()->item(2, V::kFileColumn)->icon().isNull());
    EXPECT_TRUE(map.Grid()->item(0, V::kFileColumn)->icon().isNull());

    map.Grid()->item(2, V::kMultiValues)->setText("Table");
    map.Grid()->item(3, V::kMultiValues)->setText("Join");
    map.controller.SaveOptions();
    // ex_tag's "Table" and ex_n's "Join" differ from the session's "First", so both are stored.
    // The entry for "elsewhere", which has no row here, is kept.
    EXPECT_EQ(rdf.MultiValueColumns,
              (std::map<std::string, TMultiValues>{{"elsewhere", TMultiValues::Table},
                                                   {"ex_n", TMultiValues::Join},
                                                   {"ex_tag", TMultiValues::Table}}));
    // Setting ex_n back to the session's policy removes its entry instead of storing "First".
    map.Grid()->item(3, V::kMultiValues)->setText("First");
    map.controller.SaveOptions();
    EXPECT_FALSE(rdf.MultiValueColumns.count("ex_n")) << "the session's own policy again";
}

TEST(FieldMap, AStoredFieldBeyondTheStoredItemsFailsTheLoad) {
    // Three stored items for a source that now has two columns, of which the
    // second is selected: its item is looked for at the selected positions.
    FieldMap map({"a", "b"}, {"A", "B"});
    // Each stored item names one field; the three items outnumber the two columns.
    for (const char* field : {"A", "B", "C"}) map.dest.AddItem({field, "", "", false});
    map.source.SelectedNames = {"b"};
    EXPECT_EQ(test::ErrorOf([&] { map.controller.LoadSessionOptions(); }), "Can not load session");
}

TEST(SaveSessionDialog, NamesFollowTheRulesAndABadNameKeepsItOpen) {
    test::TempDir dir;
    const std::string documents = dir.File("docs");
    // Pointing XDG_DOCUMENTS_DIR at the temp folder decides where a bare name is saved. setenv
    // overwrites any value already there.
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    test::TScriptedDialogs dialogs;
    struct Case {
        const char* name;
        std::string typed;
        bool accepted;
        std::string path, message;
    };
    const Case cases[] = {
        {"a bare name", "my books", true, documents + "/Velmora/my_books.rif", ""},
        {"an empty name", "  ", false, "", "Please choose/enter Sessoin file."},
        {"a folder that cannot be made", "/proc/none/x.rif", false, "",
         "Can not create Session file \"/proc/none/x.rif\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Messages.clear();
        TSaveSessionDlg dialog("Save Session (books.ttl)", "", "f (*.rif)|*.rif", "rif", false,
                               dialogs);
        dialog.show();
        // The last constructor argument, false here, keeps the batch button hidden.
        EXPECT_FALSE(dialog.Form().btnSaveAndBatch->isVisible()) << "no batch file dialog yet";
        EXPECT_EQ(dialog.Form().lblCaption->text(), "Save Session (books.ttl)");
        dialog.Form().edtSessionFile->LineEdit()->setText(QString::fromStdString(c.typed));
        dialog.Form().btnOK->click();
        // An accepted dialog closes, and a refused one stays visible with an empty Path.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(dialog.Path(), c.path);
        if (c.message.empty())
            EXPECT_TRUE(dialogs.Messages.empty());
        else
            EXPECT_EQ(dialogs.Messages.at(0).substr(0, c.message.size()), c.message);
    }
    // The accepted case has really created the file.
    EXPECT_TRUE(std::filesystem::exists(documents + "/Velmora/my_books.rif"));
    // The variable is removed so the folder does not carry over to later tests.
    unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(SaveSessionDialog, TheBatchButtonAsksForTheBatchFileToo) {
    test::TempDir dir;
    test::TScriptedDialogs dialogs;
    const std::string file = dir.File("s.rif");
    // Passing true shows the batch button.
    TSaveSessionDlg dialog("Save Session (x)", file, "f (*.rif)|*.rif", "rif", true, dialogs);
    dialog.show();
    ASSERT_TRUE(dialog.Form().btnSaveAndBatch->isVisible());
    // "&&" is how Qt stores a literal "&" in a button label, so the text reads back with both
    // characters.
    EXPECT_EQ(dialog.Form().btnSaveAndBatch->text(), "Save && Make Batch File");
    dialog.Form().btnSaveAndBatch->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The batch button accepts the dialog too, sets MakeBatch, and keeps the path it was given.
    EXPECT_TRUE(dialog.MakeBatch());
    EXPECT_EQ(dialog.Path(), file);
}

}  // namespace
}  // namespace velmora
