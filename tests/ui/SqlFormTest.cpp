// The SQL window against the real MariaDB of scripts/test-services.sh: what
// Run opens or runs and what it says, the defined values, the grid's Copy
// texts, edits posted by key, and a large result read as the grid scrolls.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "automation/USessionSaver.h"
#include "mysql/MysqlTestLogon.h"
#include "mysql/read/USqlExecutor.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"
#include "ui/database/UPanDBGrid.h"
#include "ui/database/USqlForm.h"
#include "ui/database/USqlResultModel.h"
#include "ui/database/UViewDataForm.h"

namespace velmora {
namespace {

using test::TScriptedDialogs;

// Each test gets its own freshly created database on the test server and two connections to it.
// The admin connection is used for setup and for reading values back. The logon connection belongs
// to the form, which also gets the scripted dialogs. The form is shown at a fixed size so that
// header positions and cell rectangles are real.
class SqlForm : public ::testing::Test {
protected:
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        // Tests are skipped, not failed, when the environment names no server.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        database = test::TestDatabase("velmora_sqlform");
        admin = test::ConnectTo(server);
        // The database is dropped before it is created, so one left behind by an earlier aborted
        // run cannot make the create fail.
        admin->Connection().Execute("drop database if exists " + database);
        admin->Connection().Execute("create database " + database);
        logon = test::ConnectTo(server, database);
        form = std::make_unique<TSqlForm>(logon->Connection(), dialogs);
        form->resize(900, 600);
        form->show();
    }
    void TearDown() override {
        // The window is destroyed before its database is dropped. TearDown also runs after a skip
        // in SetUp, when admin was never connected, hence the null check.
        form.reset();
        if (admin) admin->Connection().Execute("drop database if exists " + database);
    }
    // Runs text as the Run button does and waits for the run to end.
    void Run(const std::string& text) {
        form->SetSql(text);
        form->RunAction()->trigger();
        // ProcessUntil pumps events until the run has ended. The assertion fails the test if that
        // never happens.
        ASSERT_TRUE(test::ProcessUntil([&] { return !form->Running(); }));
        // One more round of events lets updates posted at the end of the run be handled before the
        // checks read the form.
        QApplication::processEvents();
    }
    // Statements on the test database, beside the window's own connection.
    void Exec(const std::string& sql) {
        // The script is split into statements that run one by one on the form's logon connection,
        // outside the window.
        for (const std::string& statement : SplitSqlScript(sql))
            logon->Connection().Execute(statement);
    }
    std::string Value(const std::string& sql) {
        // A NULL result comes back as the text "NULL", so tests can compare it like any other
        // value.
        return admin->Connection().QueryValue(sql).value_or("NULL");
    }
    std::vector<std::string> InfoLines() {
        std::vector<std::string> lines;
        for (const QString& line : form->InfoArea()->toPlainText().split('\n'))
            lines.push_back(line.toStdString());
        return lines;
    }
    TPanDBGrid& Grid() { return *form->Grid(); }
    QModelIndex Cell(int row, int column) { return Grid().model()->index(row, column); }
    // Clicks the middle of a header section, or the corner when section < 0.
    void ClickHeader(QHeaderView* header, int section) {
        // The click lands 5 pixels into the section along the header and halfway across the
        // header's other dimension.
        QPoint at = header->orientation() == Qt::Horizontal
                        ? QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2)
                        : QPoint(header->width() / 2, header->sectionViewportPosition(section) + 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void ClickCell(int row, int column) {
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                          Grid().visualRect(Cell(row, column)).center());
    }

    test::TestServer server;
    std::string database;
    std::unique_ptr<TDBLogon> admin, logon;
    TScriptedDialogs dialogs;
    std::unique_ptr<TSqlForm> form;
};

// Leading blanks, a tab and a mixed-case "Select" still make a counted query. The status then
// reads "3 record(s)", two spaces, and the time with three decimals.
TEST_F(SqlForm, ASelectStartingWithBlanksOpensTheGridWithItsCount) {
    Exec(
        "create table t (id int primary key, v varchar(20)); insert into t values "
        "(1,'a'),(2,'b'),(3,'c')");
    Run("  \n\t Select * from t order by id;");
    ASSERT_TRUE(form->GridShown()) << form->Info();
    ASSERT_NE(form->Result(), nullptr);
    EXPECT_EQ(form->Result()->rowCount(), 3);
    EXPECT_TRUE(QRegularExpression("^3 record\\(s\\)  \\d+\\.\\d{3} second\\(s\\)$")
                    .match(QString::fromStdString(form->Status()))
                    .hasMatch())
        << form->Status();
    EXPECT_EQ(Grid().model()->headerData(1, Qt::Horizontal).toString(), "v");
    // The vertical header shows record numbers starting at 1, so row 2 is labelled 3.
    EXPECT_EQ(Grid().model()->headerData(2, Qt::Vertical).toInt(), 3) << "record numbers";

    // A union is not a single select, so no count is made and the status shows only the time.
    Run("select v from t where id = 2 union select 'x'");  // two selects: not counted
    ASSERT_TRUE(form->GridShown());
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3} second\\(s\\)$")
                    .match(QString::fromStdString(form->Status()))
                    .hasMatch())
        << form->Status();
}

TEST_F(SqlForm, AnUpdateShowsItsAffectedCount) {
    Exec(
        "create table t (id int primary key, v varchar(20)); insert into t values "
        "(1,'a'),(2,'b'),(3,'c')");
    // Only the selection runs, started by F5 as by F8.
    form->SetSql("update t set v = 'x' where id <= 2;\ndelete from t;");
    form->Editor()->setSelection(0, 0, 0, form->Editor()->lineLength(0) - 1);
    // The window is made active and the editor focused so that the F5 key click reaches the run
    // shortcut.
    QApplication::setActiveWindow(form.get());
    form->Editor()->setFocus();
    QTest::keyClick(form->Editor(), Qt::Key_F5);
    ASSERT_TRUE(test::ProcessUntil([&] { return !form->Running(); }));
    QApplication::processEvents();
    EXPECT_FALSE(form->GridShown());
    auto lines = InfoLines();
    // A script without a query leaves three info lines: "Executing...", the affected count, and
    // the elapsed time ending in ". ".
    ASSERT_EQ(lines.size(), 3u) << form->Info();
    EXPECT_EQ(lines[0], "Executing...");
    EXPECT_EQ(lines[1], "2 Affected");
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3} seconds\\. $")
                    .match(QString::fromStdString(lines[2]))
                    .hasMatch())
        << lines[2];
    EXPECT_FALSE(form->InfoIsRed());
    EXPECT_EQ(Value("select group_concat(v order by id) from " + database + ".t"), "x,x,c");
    // The run action has exactly two shortcuts, F8 first and F5 second.
    EXPECT_EQ(form->RunAction()->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)}));
}

// What the editor shows runs, whatever keys changed it: all of the text
// selected with Ctrl+A and typed over is no selection any more.
TEST_F(SqlForm, TextTypedOverASelectionRunsAsTheEditorShowsIt) {
    // After Ctrl+A the whole text is selected, and typing replaces it. What runs must be the typed
    // select, shown in the grid with both rows, not a selection left over from before.
    Exec("create table t (id int primary key); insert into t values (1), (2)");
    form->SetSql("delete from t where id = 0;\nupdate t set id = id;");
    QApplication::setActiveWindow(form.get());
    form->Editor()->setFocus();
    QTest::keyClick(form->Editor(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(form->Editor()->hasSelectedText());
    QTest::keyClicks(form->Editor(), "select * from t");
    ASSERT_EQ(form->Sql(), "select * from t");
    QTest::keyClick(form->Editor(), Qt::Key_F5);
    ASSERT_TRUE(test::ProcessUntil([&] { return !form->Running(); }));
    QApplication::processEvents();
    ASSERT_TRUE(form->GridShown()) << form->Info();
    EXPECT_EQ(form->Result()->rowCount(), 2);
}

// The first insert succeeds and the second fails. The info then lists the failing statement, the
// server's message, a blank line, and the count for what did run. It is shown in red, and the
// third insert never runs.
TEST_F(SqlForm, AScriptStopsAtItsFailingStatementInRed) {
    Exec("create table t (id int primary key, v varchar(20))");
    Run("insert into t values (10, 'a');\ninsert into no_such_table values (1);\n"
        "insert into t values (11, 'b');");
    auto lines = InfoLines();
    ASSERT_EQ(lines.size(), 6u) << form->Info();
    EXPECT_EQ(lines[0], "Executing...");
    EXPECT_EQ(lines[1], "insert into no_such_table values (1)");
    EXPECT_EQ(lines[2], "Table '" + database + ".no_such_table' doesn't exist");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "1 Affected");
    EXPECT_TRUE(form->InfoIsRed());
    EXPECT_EQ(Value("select group_concat(id) from " + database + ".t"), "10")
        << "nothing after the failing statement ran";
}

TEST_F(SqlForm, AScriptReportsEachThousandAffectedRows) {
    Exec("create table big (n int)");
    // The statements insert 700 and then 800 rows. The running total goes from 700 to 1500,
    // passing 1000, so the progress text "Executing... 1500 Affected" ends up on the first line
    // and the final total follows it.
    Run("insert into big select seq from seq_1_to_700; insert into big select seq from "
        "seq_701_to_1500;");
    auto lines = InfoLines();
    ASSERT_EQ(lines.size(), 3u) << form->Info();
    EXPECT_EQ(lines[0], "Executing... 1500 Affected");
    EXPECT_EQ(lines[1], "1500 Affected");
}

TEST_F(SqlForm, DefinedValuesAndSetValueQuestionsAreFilledIn) {
    Exec(
        "create table books (id int primary key, title varchar(20)); "
        "insert into books values (1,'one'),(2,'two')");
    // The scripted answer "2" is used for the one question asked. &&tab takes its DEFINE value
    // without a question, and &id is asked once with the caption "Set Value".
    dialogs.Names = {std::string("2")};
    Run("DEFINE tab=books\nselect title from &&tab where id = &id");
    EXPECT_EQ(dialogs.InputCaptions, std::vector<std::string>{"Set Value"});
    EXPECT_EQ(dialogs.Prompts, std::vector<std::string>{"Enter value for \"id\""});
    ASSERT_TRUE(form->GridShown()) << form->Info();
    ASSERT_EQ(form->Result()->rowCount(), 1);
    EXPECT_EQ(form->Result()->CellText(0, 0), "two");
}

TEST_F(SqlForm, TheFourCopyTextsAndNothingWithoutRows) {
    Exec("create table c (a varchar(5), b int); insert into c values ('x', 1), ('y', 2)");
    Run("select a, b from c order by a");
    ASSERT_TRUE(form->GridShown()) << form->Info();
    // A column selected by its header copies the header name and then each value, every one
    // followed by "\r\n".
    ClickHeader(Grid().horizontalHeader(), 0);
    EXPECT_EQ(Grid().SelectionKind(), TPanDBGrid::TSelectionKind::Column);
    EXPECT_EQ(Grid().CopyText(), "a\r\nx\r\ny\r\n");
    // A row selected by its header copies its values separated by tabs, with no header and no
    // trailing line end.
    ClickHeader(Grid().verticalHeader(), 1);
    EXPECT_EQ(Grid().SelectionKind(), TPanDBGrid::TSelectionKind::Row);
    EXPECT_EQ(Grid().CopyText(), "y\t2");
    ClickCell(0, 1);
    EXPECT_EQ(Grid().SelectionKind(), TPanDBGrid::TSelectionKind::Cell);
    EXPECT_EQ(Grid().CopyText(), "1");
    // The corner button selects everything. Copy then puts a header line and every row on the
    // clipboard, each ending "\r\n", and the current row does not move.
    Grid().findChild<QAbstractButton*>()->click();  // the top-left corner
    EXPECT_EQ(Grid().SelectionKind(), TPanDBGrid::TSelectionKind::All);
    Grid().Copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a\tb\r\nx\t1\r\ny\t2\r\n");
    EXPECT_EQ(Grid().currentIndex().row(), 0) << "the current row stays";

    int before = Grid().IndicatorWidth();
    // ChooseFont takes the scripted 30-point font. With two rows the record number has one digit,
    // so the indicator width becomes the larger of the old width and 1*30+11 = 41.
    dialogs.Fonts = {QFont("DejaVu Sans", 30)};
    Grid().ChooseFont();
    EXPECT_EQ(Grid().font().pointSize(), 30);
    EXPECT_EQ(Grid().IndicatorWidth(), std::max(before, 1 * 30 + 11));

    // When the result has no rows, Copy leaves the clipboard as it was.
    Run("select a from c where a = 'none'");
    QApplication::clipboard()->setText("kept");
    Grid().Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

// An edit typed in a cell, a paste into another column and a Set to NULL are all held in the
// model. None of them reaches the table until the navigator's Post action runs, and then each row
// is found by its id key.
TEST_F(SqlForm, AnEditedCellIsPostedByTheRowsKey) {
    Exec(
        "create table e (id int primary key, v varchar(5), w int); "
        "insert into e values (1,'a',10),(2,'b',20)");
    Run("select * from e order by id");
    ASSERT_TRUE(form->Result() && form->Result()->IsEditable()) << form->Info();
    Grid().setCurrentIndex(Cell(1, 1));
    Grid().edit(Cell(1, 1));
    auto* editor = Grid().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The apostrophe must come through the posted update unchanged as part of the value.
    editor->setText("it's");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::clipboard()->setText("30");
    Grid().setCurrentIndex(Cell(1, 2));
    Grid().Paste();
    EXPECT_EQ(Value("select v from " + database + ".e where id = 2"), "b") << "cached until posted";
    Grid().setCurrentIndex(Cell(0, 2));
    Grid().SetNull();  // the grid menu's "Set to NULL"
    form->Navigator()->PostAction()->trigger();
    EXPECT_EQ(Value("select concat(v, w) from " + database + ".e where id = 2"), "it's30");
    EXPECT_EQ(Value("select coalesce(w, 'NULL') from " + database + ".e where id = 1"), "NULL");
    // Setting w to NULL on row 1 leaves that row's v as it was.
    EXPECT_EQ(Value("select v from " + database + ".e where id = 1"), "a");
    EXPECT_FALSE(form->Result()->HasEdits());

    // A change the server refuses: its message in red, nothing changed, the edits kept.
    form->Result()->setData(Cell(0, 1), "z");
    form->Result()->setData(Cell(0, 0), "2");
    form->PostEdits();
    EXPECT_TRUE(form->InfoIsRed());
    EXPECT_NE(form->Info().find("Duplicate entry '2'"), std::string::npos) << form->Info();
    EXPECT_EQ(Value("select v from " + database + ".e where id = 1"), "a");
    EXPECT_TRUE(form->Result()->HasEdits());
}

// A table without a key, and a result with a computed column, both give a read-only result. edit()
// refuses, and the two attempts together leave exactly one read-only message.
TEST_F(SqlForm, AResultWithoutAKeyIsReadOnlyAndSaysSo) {
    Exec("create table nokey (v varchar(5)); insert into nokey values ('a')");
    for (const char* sql : {"select * from nokey", "select v, 1 + 1 from nokey"}) {
        SCOPED_TRACE(sql);
        // Messages are cleared for each case, so the count of one applies to that case alone.
        dialogs.Messages.clear();
        Run(sql);
        ASSERT_TRUE(form->Result());
        EXPECT_FALSE(form->Result()->IsEditable());
        Grid().setCurrentIndex(Cell(0, 0));
        EXPECT_FALSE(Grid().edit(Cell(0, 0), QAbstractItemView::DoubleClicked, nullptr));
        Grid().edit(Cell(0, 0), QAbstractItemView::DoubleClicked, nullptr);
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{TSqlResultModel::kReadOnlyMessage});
    }
}

TEST_F(SqlForm, AHundredThousandRowsOpenWithoutFetchingThemAll) {
    Exec(
        "create table many (n int primary key, t varchar(10)); "
        "insert into many select seq, concat('row ', seq) from seq_1_to_100000");
    Run("select * from many order by n");
    ASSERT_TRUE(form->GridShown()) << form->Info();
    // The status starts with the full count of 100000, while the model has fetched at most two
    // fetch steps of rows.
    EXPECT_EQ(form->Status().rfind("100000 record(s)  ", 0), 0u) << form->Status();
    TSqlResultModel& result = *form->Result();
    std::size_t first = result.Fetched();
    EXPECT_LE(first, 2 * TSqlResultModel::kFetchStep);
    int size = Grid().font().pointSize();
    // The expected width is the larger of 30 and three times the point size plus 11.
    EXPECT_EQ(Grid().IndicatorWidth(), std::max(30, 3 * size + 11));

    // Scrolling to the bottom fetches more rows, but far fewer than the whole result. Since n runs
    // from 1 in order, the last fetched row's n equals the fetched count.
    Grid().scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(result.Fetched(), first) << "scrolling fetches more";
    EXPECT_LT(result.Fetched(), 10000u);
    EXPECT_EQ(result.CellText(static_cast<int>(result.Fetched()) - 1, 0),
              std::to_string(result.Fetched()));

    // A later one-row result keeps the same indicator width.
    Run("select 1");  // the indicator never narrows
    EXPECT_EQ(Grid().IndicatorWidth(), std::max(30, 3 * size + 11));
}

TEST_F(SqlForm, LongTextOpensTheViewerAndBytesShowAsHex) {
    Exec(
        "create table m (id int primary key, t text, b varbinary(4)); "
        "insert into m values (1, 'first line\\nsecond line', x'00FF10')");
    Run("select * from m");
    ASSERT_TRUE(form->GridShown()) << form->Info();
    // The varbinary bytes show as upper-case hex. The two-line text shows only its first line
    // followed by "...".
    EXPECT_EQ(Grid().model()->data(Cell(0, 2)).toString(), "00FF10");
    EXPECT_EQ(Grid().model()->data(Cell(0, 1)).toString(), "first line...");
    // Clicking that cell opens the text viewer with the full text, which the scripted dialogs
    // record.
    ClickCell(0, 1);
    EXPECT_EQ(dialogs.Texts, std::vector<std::string>{"first line\nsecond line"});
}

TEST_F(SqlForm, AConnectionTheServerDroppedIsOpenedAgainByTheNextRun) {
    Run("select connection_id()");
    ASSERT_TRUE(form->Result()) << form->Info();
    std::string id = form->Result()->CellText(0, 0);
    // The admin connection kills the form's own connection on the server.
    admin->Connection().Execute("kill " + id);
    // The first run after the kill fails and is shown in red. "where 1 = 0" ensures this statement
    // would change nothing even if it ran.
    Run("update no_table_needed set a = 1 where 1 = 0");
    EXPECT_TRUE(form->InfoIsRed()) << form->Info();
    // The next run opens a connection again: its id is new, and it is still on the test database.
    Run("select connection_id(), database()");
    ASSERT_TRUE(form->Result()) << form->Info();
    EXPECT_NE(form->Result()->CellText(0, 0), id);
    EXPECT_EQ(form->Result()->CellText(0, 1), database);
}

TEST_F(SqlForm, ViewDataCountsAndReadsAsTheGridScrolls) {
    Exec("create table many (n int primary key); insert into many select seq from seq_1_to_5000");
    TViewDataForm view(logon->Connection(), dialogs);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(view.Open("select * from many"));
    EXPECT_EQ(view.windowTitle(), "View Data");
    // The records text gives the full count of 5000, while only up to two fetch steps are read and
    // the result is not editable.
    EXPECT_EQ(view.RecordsText(), "5000 Records");
    EXPECT_LE(view.Result()->Fetched(), 2 * TSqlResultModel::kFetchStep);
    EXPECT_FALSE(view.Result()->IsEditable());

    // A failing Open returns false and reports exactly one error through the dialogs.
    EXPECT_FALSE(view.Open("select * from no_such_table"));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_NE(dialogs.Errors[0].find("doesn't exist"), std::string::npos) << dialogs.Errors[0];
}

TEST_F(SqlForm, SqlFilesAreSavedOpenedAndListed) {
    test::TempDir tmp;
    test::ScopedConfigHome home(tmp.File("config"));
    // With an empty editor, SaveSql asks for no file name, so no dialog title is recorded.
    form->SaveSql();
    EXPECT_TRUE(dialogs.Titles.empty()) << "an empty editor is not saved";

    form->SetSql("select 42;\n");
    // The name "q" is saved as "q.sql", and a message naming the full path confirms the save.
    dialogs.Names = {tmp.File("q")};
    form->SaveSql();
    EXPECT_EQ(dialogs.Filters.back(), "Sql file (*.sql)|*.sql");
    EXPECT_EQ(test::ReadBytes(tmp.File("q.sql")), "select 42;\n");
    EXPECT_EQ(dialogs.Messages,
              std::vector<std::string>{"Sql File \"" + tmp.File("q.sql") + "\" Saved"});

    form->Clear();
    EXPECT_EQ(form->Sql(), "");
    dialogs.Names = {tmp.File("q.sql")};
    // Opening the file puts its path at the front of the recent-files list.
    form->OpenSqlFile();
    EXPECT_EQ(form->Sql(), "select 42;\n");
    EXPECT_EQ(TSqlMruList::Items().front(), tmp.File("q.sql"));

    // Word wrap switches the editor to WrapWord.
    form->WordWrapAction()->trigger();
    EXPECT_EQ(form->Editor()->wrapMode(), QsciScintilla::WrapWord);
}

}  // namespace
}  // namespace velmora
