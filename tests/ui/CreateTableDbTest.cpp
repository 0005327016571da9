// The create-table dialog against the real MariaDB: OK creates the table, a
// type the server refuses keeps the dialog open with "Table create failed.".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "mysql/MysqlTestLogon.h"
#include "mysql/create_table/UDestTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "mysql/write/UMysqlClasses.h"
#include "ui/UiTestSupport.h"
#include "ui/database/UCreateTableDlg.h"
#include "ui_UCreateTableDlg.h"

namespace velmora {
namespace {

using D = TCreateTableDlg;

TEST(CreateTableDialogDb, OkCreatesTheTableAndAFailureKeepsTheDialogOpen) {
    VELMORA_REQUIRE_SERVER(server);
    RegisterMysqlClasses();
    const std::string database = test::TestDatabase("velmora_ui_create");
    auto logon = test::ConnectTo(server);
    // The database is dropped first, so a leftover from an earlier run cannot make the create
    // fail.
    logon->Connection().Execute("drop database if exists " + database);
    logon->Connection().Execute("create database " + database);
    logon->Connection().SetDatabase(database);
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(&logon->Connection());

    test::TScriptedDialogs dialogs;
    std::vector<int> results;  // the dialog's result after each OK
    TNewTableCreator creator(logon->Connection(), &dictionary);
    // The creator hands its form to this callback. The callback fills the dialog's widgets and
    // clicks OK twice, first with a column type the server refuses and then with a corrected one.
    creator.ShowDialog = [&](TCreateTableForm& form) {
        TCreateTableDlg dialog(form, dialogs);
        dialog.show();
        auto& f = dialog.Form();
        EXPECT_EQ(f.cbbSchema->currentText().toStdString(), database);
        f.edtTableName->setText("made_here");
        // Two clicks give two rows, whose cells are reached through the dialog's column constants.
        f.btnInsertColumn->click();
        f.btnInsertColumn->click();
        f.grdColumns->item(0, D::kFieldName)->setText("id");
        f.grdColumns->item(0, D::kDataType)->setText("int");
        f.grdColumns->item(0, D::kNotNull)->setCheckState(Qt::Checked);
        f.grdColumns->item(0, D::kPK)->setCheckState(Qt::Checked);
        f.grdColumns->item(1, D::kFieldName)->setText("label");
        f.grdColumns->item(1, D::kDataType)->setText("no_such_type(3)");
        f.OKBtn->click();
        // After the refused OK the result is Rejected, yet the dialog stays visible.
        results.push_back(dialog.result());
        EXPECT_TRUE(dialog.isVisible()) << "a failed creation stays open for a correction";
        f.grdColumns->item(1, D::kDataType)->setText("varchar(30)");
        f.OKBtn->click();
        results.push_back(dialog.result());
    };
    EXPECT_TRUE(creator.Run());
    EXPECT_EQ(creator.TableName(), "made_here");
    EXPECT_EQ(results, (std::vector<int>{QDialog::Rejected, QDialog::Accepted}));
    ASSERT_EQ(dialogs.SqlMessages.size(), 2u);
    // Only the text before the first line feed is compared, because the server's reason follows
    // it.
    EXPECT_EQ(dialogs.SqlMessages[0].first.substr(0, dialogs.SqlMessages[0].first.find('\n')),
              "Table create failed.");
    EXPECT_NE(dialogs.SqlMessages[0].first.find("no_such_type"), std::string::npos)
        << "the server's reason follows";
    // The second part of each message is the statement that was sent, which includes the refused
    // column.
    EXPECT_NE(dialogs.SqlMessages[0].second.find("`label` no_such_type(3)"), std::string::npos);
    EXPECT_EQ(dialogs.SqlMessages[1].first, "Table created.");
    EXPECT_EQ(
        dialogs.SqlMessages[1].second.rfind("create table `" + database + "`.`made_here` (", 0), 0u)
        << dialogs.SqlMessages[1].second;

    // Reading back through the dictionary shows that the corrected type was the one created and
    // that id became the unique key.
    EXPECT_EQ(dictionary.GetDBFieldTypes(database, "made_here").Value("label"), "varchar(30)");
    EXPECT_EQ(dictionary.GetUniqueKeyColumns(database, "made_here"),
              std::vector<std::string>{"id"});
    // The database is dropped again so the server is left as it was found.
    logon->Connection().Execute("drop database " + database);
}

}  // namespace
}  // namespace velmora
