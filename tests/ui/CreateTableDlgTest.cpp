// The create-table dialog over its form: the grids, the type list and mode,
// the Not Null rule, insert and delete, "View SQL", the OK checks with the
// control they point at, and the read-only view of a table.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/write/UMysqlClasses.h"
#include "ui/UiTestSupport.h"
#include "ui/database/UCreateTableDlg.h"
#include "ui_UCreateTableDlg.h"

namespace velmora {
namespace {

using test::TScriptedDialogs;
using D = TCreateTableDlg;

// Fixture that builds one creator and one form per test and a new dialog on each Open. Members are
// destroyed in reverse order of declaration, so the dialog goes first, then the scripted dialogs
// and form it was given, and the creator the form was built from goes last.
class CreateTableDialog : public ::testing::Test {
protected:
    CreateTableDialog() {
        // The classes are registered before the creator is asked for by the name "Mysql".
        RegisterMysqlClasses();
        creator = CreateTableCreator("Mysql");
        form = std::make_unique<TCreateTableForm>(*creator);
    }
    // The dialog over the form filled as the command fills it.
    void Open(const TNameValueList& fields) {
        // The table name is set before FillForCreation and before the dialog is built, so the
        // dialog opens showing "person" in edtTableName.
        form->TableName = "person";
        form->FillForCreation(fields);
        // Each call replaces the dialog, and the old one is destroyed on reset. This is what lets
        // the OK test reopen a fresh dialog for every case.
        dialog = std::make_unique<TCreateTableDlg>(*form, dialogs);
        dialog->show();
        // The dialog is made the active window because QApplication::focusWidget only reports
        // focus inside the active window, and the OK checks read it.
        QApplication::setActiveWindow(dialog.get());
    }
    Ui::CreateTableDlg& F() { return dialog->Form(); }
    // Expects an item in the cell, so it is only used on cells the dialog has filled.
    std::string Cell(QTableWidget* grid, int row, int column) {
        return grid->item(row, column)->text().toStdString();
    }
    bool Checked(int row, int column) {
        return F().grdColumns->item(row, column)->checkState() == Qt::Checked;
    }
    void SetChecked(int row, int column, bool on) {
        F().grdColumns->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    std::unique_ptr<TTableCreator> creator;
    std::unique_ptr<TCreateTableForm> form;
    TScriptedDialogs dialogs;
    std::unique_ptr<TCreateTableDlg> dialog;
};

TEST_F(CreateTableDialog, TheGridsShowTheFormAndTheTypeModeRewritesTypes) {
    TNameValueList fields(true);
    fields.Add("Name", "text");
    fields.Add("price", "int");
    // "PRICE" clashes with "price" whatever the letter case. The third row is therefore expected
    // as "price_001", and its empty type is filled as "varchar(255)". "Name" also comes out as
    // "name".
    fields.Add("PRICE", "");
    Open(fields);
    EXPECT_EQ(dialog->windowTitle(), "Create Table");
    EXPECT_EQ(F().edtTableName->text(), "person");
    ASSERT_EQ(F().grdColumns->rowCount(), 3);
    EXPECT_EQ(Cell(F().grdColumns, 0, D::kFieldName), "name");
    EXPECT_EQ(Cell(F().grdColumns, 2, D::kFieldName), "price_001");
    EXPECT_EQ(Cell(F().grdColumns, 2, D::kDataType), "varchar(255)");
    std::vector<std::string> titles;
    for (int c = 0; c < F().grdColumns->columnCount(); ++c)
        titles.push_back(F().grdColumns->horizontalHeaderItem(c)->text().toStdString());
    // The header texts are compared exactly as the dialog sets them, in column order.
    EXPECT_EQ(titles, (std::vector<std::string>{"Field Name", "Data Type", "Default ", "Not Null",
                                                "Primary Key", "Auto Increament"}));
    // The mode list holds "Auto Detect" first and then the two fixed types, so it has three items.
    EXPECT_EQ(F().cbbFieldTypeMode->currentText(), "Auto Detect");
    ASSERT_EQ(F().cbbFieldTypeMode->count(), 3);
    EXPECT_EQ(F().cbbFieldTypeMode->itemText(1), "varchar(255)");
    EXPECT_EQ(F().cbbFieldTypeMode->itemText(2), "text");

    // The type list of the Data Type column.
    F().grdColumns->setCurrentCell(1, D::kDataType);
    // Opening the editor creates the type list inside the grid's viewport, which is where
    // findChild looks for it.
    F().grdColumns->editItem(F().grdColumns->item(1, D::kDataType));
    auto* types = F().grdColumns->viewport()->findChild<QComboBox*>();
    ASSERT_NE(types, nullptr);
    // The editor offers every data type of the creator, accepts typed text, and starts at the
    // cell's own type.
    EXPECT_EQ(types->count(), static_cast<int>(creator->DataTypes.size()));
    EXPECT_TRUE(types->isEditable());
    EXPECT_EQ(types->currentText(), "int");

    // The signal is emitted directly because textActivated only fires on a user's choice, not on a
    // change made in code. Choosing a fixed type rewrites every row's type.
    emit F().cbbFieldTypeMode->textActivated("varchar(255)");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(F().grdColumns, r, D::kDataType), "varchar(255)");
    // Going back to "Auto Detect" restores each row's detected type, "text" and "int", so the
    // override must not have lost them.
    emit F().cbbFieldTypeMode->textActivated("Auto Detect");
    EXPECT_EQ(Cell(F().grdColumns, 0, D::kDataType), "text");
    EXPECT_EQ(Cell(F().grdColumns, 1, D::kDataType), "int");
}

TEST_F(CreateTableDialog, UncheckingNotNullUnchecksPrimaryKeyAndAutoIncrement) {
    TNameValueList fields(true);
    fields.Add("id", "int");
    Open(fields);
    // The first three calls only build the state. The fourth, unchecking Not Null, is the change
    // under test, and it must carry Primary Key and Auto Increment down with it.
    SetChecked(0, D::kNotNull, true);
    SetChecked(0, D::kPK, true);
    SetChecked(0, D::kAutoInc, true);
    SetChecked(0, D::kNotNull, false);
    EXPECT_FALSE(Checked(0, D::kPK));
    EXPECT_FALSE(Checked(0, D::kAutoInc));
}

TEST_F(CreateTableDialog, InsertDeleteAndViewSql) {
    Open(TNameValueList(true));
    // With no column selected, delete refuses with a message and leaves the grid unchanged.
    F().btnDeleteColumn->click();
    EXPECT_EQ(dialogs.Messages,
              std::vector<std::string>{"Please select the COLUMN you want to delete."});
    F().btnInsertColumn->click();
    ASSERT_EQ(F().grdColumns->rowCount(), 1);
    F().grdColumns->item(0, D::kFieldName)->setText("id");
    F().grdColumns->item(0, D::kDataType)->setText("int");
    SetChecked(0, D::kPK, true);
    // Row 0 is current after the first insert, so the new row lands after it and becomes the
    // current row.
    F().btnInsertColumn->click();
    ASSERT_EQ(F().grdColumns->rowCount(), 2);
    EXPECT_EQ(F().grdColumns->currentRow(), 1) << "a new row after the selected one";
    EXPECT_EQ(Cell(F().grdColumns, 0, D::kFieldName), "id") << "typed cells are kept";
    F().grdColumns->item(1, D::kFieldName)->setText("name");
    F().grdColumns->item(1, D::kDataType)->setText("varchar(255)");

    F().pgcTable->setCurrentWidget(F().tsIndexes);
    F().btnDeleteIndex->click();
    EXPECT_EQ(dialogs.Messages.back(), "Please select the INDEX you want to delete.");
    F().btnInsertIndex->click();
    // The index name is typed with a space, and the expected SQL shows it as "ixname".
    F().grdIndexes->item(0, D::kIndexName)->setText("ix name");
    F().grdIndexes->item(0, D::kIndexColumns)->setText("name");
    F().grdIndexes->item(0, D::kIndexType)->setText("UNIQUE");

    // The expected text joins its lines with "\r\n" and names the key constraint "pk_" plus the
    // table name. It ends with the index statement as a separate line after the table options.
    dialog->ViewSql();
    EXPECT_EQ(F().pnlView->currentWidget(), F().synSql);
    EXPECT_EQ(F().btnChangeView->text(), "View SQL");
    EXPECT_EQ(F().synSql->text().toStdString(),
              "create table `person` (\r\n`id` int not null ,\r\n`name` varchar(255) not null ,\r\n"
              "CONSTRAINT pk_person PRIMARY KEY(`id`)\r\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
              "COLLATE=utf8mb4_general_ci\r\ncreate unique index ixname on `person` (`name`)\r\n");
    EXPECT_TRUE(F().synSql->isReadOnly());
    // The toggle button brings the table tabs back in place of the SQL text.
    F().btnChangeView->click();
    EXPECT_EQ(F().pnlView->currentWidget(), F().pgcTable);

    // Row 0 is selected and the Columns tab made current so that the delete has a column to act
    // on; only "name" should remain.
    F().grdColumns->setCurrentCell(0, 0);
    F().grdColumns->selectRow(0);
    F().pgcTable->setCurrentWidget(F().tsColumns);
    F().btnDeleteColumn->click();
    ASSERT_EQ(F().grdColumns->rowCount(), 1);
    EXPECT_EQ(Cell(F().grdColumns, 0, D::kFieldName), "name");
}

TEST_F(CreateTableDialog, OkChecksPointAtTheOffendingControl) {
    struct Case {
        std::string table;
        const char* column;
        const char* type;
        bool key;
        std::string message;
        const char* focus;
        int pkAfter;  // the Primary Key box afterwards (-1: not looked at)
    } cases[] = {
        {"  ", "a", "int", false, "Please input Table Name", "edtTableName", -1},
        {std::string(65, 't'), "a", "int", false, "Table Name length can not > 64.", "edtTableName",
         -1},
        {"t", "a-b", "int", false, "Field Name can not contain char \" - \". Row: 1", "grdColumns",
         -1},
        {"t", "a", "", false, "Please select Data Type, Row: 1", "grdColumns", -1},
        {"t", "a", "longtext", true, "can not set primary key to data type longtext", "grdColumns",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The scripted dialogs live across the loop, so the messages of the previous case are
        // cleared first.
        dialogs.Messages.clear();
        TNameValueList fields(true);
        fields.Add("a", "int");
        Open(fields);
        // Each case changes one thing from a valid single-column table: the name, the field name,
        // the type, or a key on a type that cannot hold one.
        F().edtTableName->setText(QString::fromStdString(c.table));
        F().grdColumns->item(0, D::kFieldName)->setText(c.column);
        F().grdColumns->item(0, D::kDataType)->setText(c.type);
        // Not Null is set together with Primary Key so that, in the last case, only the type is at
        // fault.
        SetChecked(0, D::kNotNull, c.key);
        SetChecked(0, D::kPK, c.key);
        F().OKBtn->click();
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{c.message});
        // Compares the object name of the focused widget with the generated name of the control
        // the message points at. This works only because Open made the dialog active.
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focus);
        // For the longtext case the check also clears the Primary Key box, so pkAfter is 0.
        if (c.pkAfter >= 0) {
            EXPECT_EQ(Checked(0, D::kPK), c.pkAfter == 1);
        }
        // An empty SqlMessages means no statement ran, and the dialog staying visible shows that
        // OK did not close it.
        EXPECT_TRUE(dialogs.SqlMessages.empty()) << "nothing ran";
        EXPECT_TRUE(dialog->isVisible());
    }
    dialogs.Messages.clear();
    // An empty field list fails before any other check and switches the tabs to the Columns page.
    Open(TNameValueList(true));
    F().OKBtn->click();
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"No Field, Please add"});
    EXPECT_EQ(F().pgcTable->currentWidget(), F().tsColumns);
}

TEST_F(CreateTableDialog, AnExistingTableIsShownReadOnly) {
    TTableInfo info;
    info.SchemaName = "shop";
    info.TableName = "item";
    info.AddColumn("id", "int", true, true, true, "");
    info.AddColumn("label", "varchar(20)", false, false, false, "none");
    info.IndexColumns.SetValue("ix_label", "label");
    info.IndexKinds.SetValue("ix_label", "NON_UNIQUE");
    // FillForView is used in place of Open, which would fill the form for creation instead.
    form->FillForView(info);
    dialog = std::make_unique<TCreateTableDlg>(*form, dialogs);
    dialog->show();
    // In the read-only view all four insert and delete buttons are hidden.
    for (QWidget* w :
         {static_cast<QWidget*>(F().btnInsertColumn), static_cast<QWidget*>(F().btnDeleteColumn),
          static_cast<QWidget*>(F().btnInsertIndex), static_cast<QWidget*>(F().btnDeleteIndex)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(F().cbbSchema->currentText(), "shop");
    EXPECT_EQ(Cell(F().grdColumns, 1, D::kDefault), "none");
    EXPECT_TRUE(Checked(0, D::kPK));
    // The key box still shows its state but cannot be toggled, and the grid accepts no edits.
    EXPECT_FALSE(F().grdColumns->item(0, D::kPK)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(F().grdColumns->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(Cell(F().grdIndexes, 0, D::kIndexColumns), "label");
    // OK accepts the view dialog without running any SQL.
    F().OKBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.SqlMessages.empty());
}

}  // namespace
}  // namespace velmora
