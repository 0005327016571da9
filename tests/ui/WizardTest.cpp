// The two conversion wizards against the real MariaDB (and, for a URL source,
// the local HTTP server), driven through their controls by name as a user
// would: source, destination with the automatic column map, summary, the run
// on its worker thread, Save Session, and the saved session run again by the
// command line with the same rows. Then the pages' own rules: page order and
// captions, "Back", "Cancel", the destination checks, loaded sessions, "Stop".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "app/UAppContext.h"
#include "app/UAppSettings.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertSession.h"
#include "mysql/MysqlTestLogon.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UMysqlClasses.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"
#include "ui/database/UCreateTableDlg.h"
#include "ui/database/UFileViewerForm.h"
#include "ui/database/USqlForm.h"
#include "ui/parts/UDestSetController.h"
#include "ui/parts/UDestTableView.h"
#include "ui/parts/UTableDestController.h"
#include "ui/parts/UTableFieldMapController.h"
#include "ui/shell/UGuiRunner.h"
#include "ui/shell/UMainForm.h"
#include "ui/shell/UStartTaskDlg.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertSessionExecuteController.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UOpenUrlController.h"
#include "ui/wizard/UOpenUrlDlg.h"
#include "ui/wizard/USelectSourceFileTypeDlg.h"
#include "ui/wizard/UStepList.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"
#include "ui/wizard/UWizardDlg.h"
#include "ui_UCreateTableDlg.h"
#include "ui_UMainForm.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;
using V = TFieldMapView;

// The example books file lies two folders above the test data, under examples; the one-file tests
// expect 5 Book rows from it.
const std::string kBooks = std::string(VELMORA_TEST_DATA) + "/../../examples/books.ttl";
const std::string kPeople = std::string(VELMORA_TEST_DATA) + "/ui/people.ttl";

template <class T>
T* Control(QWidget* page, const char* name) {
    // A null page or a missing name records a failure naming the control, so a broken lookup shows
    // which name was not found.
    T* found = page ? page->findChild<T*>(name) : nullptr;
    EXPECT_TRUE(found) << name;
    return found;
}

QPushButton* Button(QWidget* page, const char* name) {
    return Control<QPushButton>(page, name);
}

// Chooses the item with this text in a box, as a user would.
void Choose(QComboBox* box, const std::string& text) {
    // findText matches the whole text exactly and returns -1 when the text is absent. That fails
    // the assertion and leaves the current choice unchanged.
    int index = box->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
}

// The visible top-level window of type T.
template <class T>
T* TopLevel() {
    // Only visible windows count, so a closed SQL or viewer window from earlier is not returned.
    // The result is nullptr when none is shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

std::string Text(const QPlainTextEdit* memo) {
    return memo->toPlainText().toStdString();
}

class Wizards : public ::testing::Test {
protected:
    // Skips before any setup when no database server is configured. XDG_DOCUMENTS_DIR points into
    // the temporary folder so default document paths land there. Each test gets the database
    // dropped and created afresh. The target factory logs on with the same values that RunHeadless
    // later passes on the command line.
    void SetUp() override {
        server = test::TestServer::FromEnvironment();
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        RegisterMysqlClasses();
        setenv("XDG_DOCUMENTS_DIR", dir.File("docs").c_str(), 1);
        database = test::TestDatabase("velmora_wizard");
        admin = test::ConnectTo(server);
        Admin().Execute("drop database if exists " + database);
        Admin().Execute("create database " + database + " character set utf8mb4");
        target = std::make_unique<TDBObjectFactory>("Mysql");
        target->GetLogon().LogonByCmd(LogonValues());
        convert.SetDBFactory(target.get());
        context.GUIMode = true;
        context.TargetDBFactory = target.get();
        context.TargetConvertFactory = &convert;
        factory = std::make_unique<TWindowSessionObjectFactory>(dialogs);
        factory->SetContext(&context);
    }
    // The wizard is released first, so its pages and any run end before the database is dropped.
    // admin is null when SetUp skipped before connecting. The structure cache is cleared so the
    // next test builds file structures anew.
    void TearDown() override {
        wizard.reset();
        if (admin) Admin().Execute("drop database if exists " + database);
        TRdfFileStructCache::Clear();
        unsetenv("XDG_DOCUMENTS_DIR");
    }

    // These pairs serve both LogonByCmd and the command-line run, so the window and the headless
    // run write to the same database.
    TCmdValues LogonValues() const {
        return {{"mysql_server", server.host},   {"mysql_port", std::to_string(server.port)},
                {"mysql_username", server.user}, {"mysql_password", server.password},
                {"mysql_database", database},    {"mysql_unicode", "true"}};
    }
    TMysqlConnection& Admin() { return admin->Connection(); }
    void Table(const std::string& name, const std::string& columns) {
        Admin().Execute("create table " + database + "." + name + " (" + columns +
                        ") default charset=utf8mb4");
    }
    // Joins each row's fields with "|" and writes SQL NULL as "NULL". For example, the fields (5,
    // NULL, x) give "5|NULL|x".
    Names Rows(const std::string& sql) {
        Names rows;
        auto result = Admin().Query(sql);
        while (result->Next()) {
            std::string row;
            for (int i = 0; i < result->FieldCount(); ++i)
                row += (i ? "|" : "") +
                       (result->IsNull(i) ? std::string("NULL") : std::string(result->Text(i)));
            rows.push_back(row);
        }
        return rows;
    }
    std::int64_t Count(const std::string& table) {
        // at(0) throws when the query returns no row; std::stoll throws on text that is not a
        // number.
        return std::stoll(Rows("select count(1) from " + database + "." + table).at(0));
    }

    // A wizard for the kind, showing its first page.
    void Open(const std::string& kind, const std::string& storeType = "") {
        type.SetKindName(kind);
        type.SourceStoreType = storeType;
        wizard = NewConvertWizard(type, *factory);
        wizard->Modeless = true;
        wizard->Run();
    }
    Names Captions() const {
        Names captions;
        for (const auto& page : wizard->Pages())
            captions.push_back(page->windowTitle().toStdString());
        return captions;
    }
    // The dynamic_cast on a reference throws std::bad_cast when the wizard is of the other kind.
    T1To1Wizard& OneFile() const { return dynamic_cast<T1To1Wizard&>(*wizard); }
    TNTo1Wizard& Folder() const { return dynamic_cast<TNTo1Wizard&>(*wizard); }
    QWidget* Current() const { return wizard->CurrentPage(); }
    // Walks from the destination area to its table controller's view. Each cast throws
    // std::bad_cast if the wizard's parts are of other types.
    TDestTableView& TableView() const {
        auto& dest = dynamic_cast<T1ItemDestSetController&>(wizard->ViewConfiguration().DestArea());
        return dynamic_cast<TTableDestController&>(*dest.DestController())
            .TableController()
            .TableView();
    }
    TTableFieldMapView& MapView() const {
        return dynamic_cast<TTableFieldMapController&>(wizard->ViewConfiguration().FieldMap())
            .MapView();
    }
    // Lists the destination field of each map row in row order, which is the order the tests
    // compare against.
    Names Mapped() const {
        Names fields;
        for (int row = 0; row < MapView().RowCount(); ++row)
            fields.push_back(MapView().GetDestField(row));
        return fields;
    }

    // The source page: the file by its browse button, then the view.
    void ChooseSource(QWidget* page, const std::string& file, const std::string& classType = "") {
        // Browse consumes the queued name as its file dialog's answer. With a class, the second
        // view-mode button switches on the class list, and the class is then chosen by its full
        // IRI.
        dialogs.Names.push_back(file);
        Control<TFileNameEdit>(page, "edtDataFile")->Browse();
        if (classType.empty()) return;
        Control<TRadioGroup>(page, "rgDataViewAs")->Button(1)->click();
        Choose(Control<QComboBox>(page, "cbbRdfClassType"), classType);
    }
    // A one-file wizard on its destination page: the file chosen, then "Next".
    void ToDestination(const std::string& file) {
        Open("RdfToTable", "File");
        ChooseSource(OneFile().SourcePage(), file);
        OneFile().SourcePage()->NextButton()->click();
        // The assertion only returns from this helper; a caller that must stop checks Current()
        // again.
        ASSERT_EQ(Current(), wizard->DestPage());
    }
    // ... and on to the summary page with `table`.
    void ToSummary(const std::string& file, const std::string& table) {
        ToDestination(file);
        ChooseTable(table);
        wizard->DestPage()->NextButton()->click();
        ASSERT_EQ(Current(), wizard->SummaryPage());
    }
    void ChooseTable(const std::string& table) {
        Choose(Control<QComboBox>(wizard->DestPage(), "cbbDestTable"), table);
    }
    // "Next" on the summary page, then waits until the run has ended.
    void RunToEnd() {
        // btnView becomes enabled only once a run has ended, so it serves as the end signal; the
        // wait allows up to 120 s.
        wizard->SummaryPage()->NextButton()->click();
        ASSERT_EQ(Current(), wizard->ConvertPage());
        ASSERT_TRUE(test::ProcessUntil(
            [&] { return Button(wizard->ConvertPage(), "btnView")->isEnabled(); }, 120000));
    }
    std::string Output() const {
        return Text(Control<QPlainTextEdit>(wizard->ConvertPage(), "memOutput"));
    }
    // "Save Session" into `name` in the test folder.
    std::string SaveSession(const std::string& name) {
        std::string file = dir.File(name);
        // The queued name answers the save dialog that btnSaveConfig opens.
        dialogs.Names.push_back(file);
        Button(wizard->ConvertPage(), "btnSaveConfig")->click();
        EXPECT_TRUE(std::filesystem::exists(file)) << name;
        return file;
    }
    // The command line runs the session file; its exit code.
    int RunHeadless(const std::string& session) {
        // The command line gets its own XDG_CONFIG_HOME ("cli") so it reads none of the window's
        // settings. Every argument is single-quoted for the shell. The log goes to cli.log for the
        // failure message.
        std::string cmd = "XDG_CONFIG_HOME='" + dir.File("cli") + "' XDG_DOCUMENTS_DIR='" +
                          dir.File("docs") + "' '" + VELMORA_BINARY + "' 'session=" + session +
                          "' 'logfile=" + dir.File("cli.log") + "'";
        for (const auto& [name, value] : LogonValues()) cmd += " '" + name + "=" + value + "'";
        cmd += " >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        // The result is the process exit code, or -1 when the process did not exit normally, for
        // example when killed by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The rows of `table`, emptied; the same rows after the command line ran
    // the saved session again.
    void ExpectHeadlessRunGivesTheSameRows(const std::string& session, const std::string& table) {
        // Ordering by the first three columns makes both lists independent of insert order; the
        // table needs at least three columns.
        const std::string select = "select * from " + database + "." + table + " order by 1, 2, 3";
        Names byWindow = Rows(select);
        // A table that was already empty would make the comparison pass trivially, so the window's
        // run must have written rows.
        ASSERT_FALSE(byWindow.empty());
        // Emptying the table means the rows compared afterwards come from the command-line run
        // alone.
        Admin().Execute("delete from " + database + "." + table);
        EXPECT_EQ(RunHeadless(session), 0) << test::ReadBytes(dir.File("cli.log"));
        EXPECT_EQ(Rows(select), byWindow);
    }

    test::TempDir dir;
    test::ScopedConfigHome config{dir.File("config")};
    test::TestServer server;
    std::string database;
    std::unique_ptr<TDBLogon> admin;
    std::unique_ptr<TDBObjectFactory> target;
    TDBConvertObjectFactory convert;
    TAppContext context;
    test::TScriptedDialogs dialogs;
    std::unique_ptr<TWindowSessionObjectFactory> factory;
    TConvertTypeOptions type;
    // Declared last, so it is destroyed first, before the factory, dialogs and context its pages
    // use.
    std::unique_ptr<TConvertWizard> wizard;
};

// The Book class maps onto the table's eight columns by name, case as in the table. The
// destination schema defaults to the logon database. The summary describes the run in plain terms.
// After the run, View opens the table in an application-modal SQL window.
TEST_F(Wizards, OneFileRunsIntoItsTableAndTheSavedSessionRunsTheSameHeadless) {
    Table("book",
          "SUBJECT varchar(255), a varchar(40), EX_TITLE varchar(255), ex_author varchar(255), "
          "ex_published date, ex_pages int, ex_price decimal(8,2), ex_isbn varchar(20)");
    Open("RdfToTable", "File");
    EXPECT_EQ(Captions(), (Names{"Source", "Target", "Summary", "Convert"}));
    EXPECT_EQ(OneFile().SourcePage()->StepList()->CommentLabel()->text(), "Open Source");
    EXPECT_EQ(Current(), OneFile().SourcePage());
    EXPECT_FALSE(OneFile().SourcePage()->BackButton()->isVisible());

    ChooseSource(OneFile().SourcePage(), kBooks, "http://library.example.org/ns#Book");
    OneFile().SourcePage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->DestPage());
    EXPECT_EQ(Control<QComboBox>(wizard->DestPage(), "cbbDestSchema")->currentText().toStdString(),
              database);
    ChooseTable("book");
    EXPECT_EQ(Mapped(), (Names{"SUBJECT", "a", "EX_TITLE", "ex_author", "ex_published", "ex_pages",
                               "ex_price", "ex_isbn"}));

    wizard->DestPage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->SummaryPage())
        << (dialogs.Messages.empty() ? "" : dialogs.Messages[0]);
    std::string summary = Text(Control<QPlainTextEdit>(wizard->SummaryPage(), "memSummary"));
    // The run in the user's words, no class names of the program.
    EXPECT_EQ(summary.rfind("From\n  File:", 0), 0u) << summary;
    EXPECT_NE(summary.find("(Turtle, "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nTo\n  Server:         " + server.user + "@"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("\n  Columns:        8 columns: subject -> SUBJECT, a -> a, "),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("class T"), std::string::npos) << summary;

    EXPECT_FALSE(Button(wizard->ConvertPage(), "btnView")->isEnabled()) << "before the first run";
    RunToEnd();
    EXPECT_NE(Output().find("Converting..."), std::string::npos) << Output();
    // The example file has five Books.
    EXPECT_EQ(Count("book"), 5);
    EXPECT_EQ(Rows("select EX_TITLE, ex_published, ex_price from " + database +
                   ".book where ex_isbn = '9780451524935'"),
              Names{"Nineteen Eighty-Four|1949-06-08|9.49"});
    EXPECT_TRUE(dialogs.Errors.empty()) << dialogs.Errors[0];

    // "View": the table's rows in a modal SQL window of its own.
    Button(wizard->ConvertPage(), "btnView")->click();
    auto* window = TopLevel<TSqlForm>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->Sql(), "select * from `" + database + "`.`book`");
    // The window runs its query asynchronously; closing it before the query ends would leave that
    // query running.
    ASSERT_TRUE(test::ProcessUntil([&] { return !window->Running(); }));
    window->close();

    // Saving right after the run makes the session unchanged, so Close below asks nothing.
    std::string session = SaveSession("books.rif");
    ExpectHeadlessRunGivesTheSameRows(session, "book");

    // A saved session is no change to ask about.
    Button(wizard->ConvertPage(), "btnClose")->click();
    EXPECT_TRUE(wizard->Closed());
    EXPECT_TRUE(dialogs.Questions.empty());
}

// The summary's preview: the table's fields as headers, the first rows as they
// will be written (numbers and dates as the server takes them, a null marker
// as NULL), and a value that would fail marked with the reason.
TEST_F(Wizards, TheSummaryPreviewsTheRowsAsTheyWillBeWritten) {
    // ex_n and ex_d are typed columns, so the preview shows each value as the server would take
    // it. The literal "NULL" is expected as NULL, and "many" as a value that would fail for int.
    Table("items", "subject varchar(255), a varchar(255), ex_n int, ex_d date, ex_note varchar(9)");
    std::string file = dir.Write("items.ttl",
                                 "@prefix ex: <http://example.org/> .\n"
                                 "ex:a a ex:Item ; ex:n \"12\" ; ex:d \"2024-01-31\" ; "
                                 "ex:note \"NULL\" .\n"
                                 "ex:b a ex:Item ; ex:n \"many\" ; ex:d \"2024-02-01\" ; "
                                 "ex:note \"x\" .\n");
    Open("RdfToTable", "File");
    ChooseSource(OneFile().SourcePage(), file, "http://example.org/Item");
    OneFile().SourcePage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->DestPage());
    ChooseTable("items");
    wizard->DestPage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->SummaryPage());

    auto* grid = Control<QTableWidget>(wizard->SummaryPage(), "grdPreview");
    Names headers;
    for (int column = 0; column < grid->columnCount(); ++column)
        headers.push_back(grid->horizontalHeaderItem(column)->text().toStdString());
    EXPECT_EQ(headers, (Names{"subject", "a", "ex_n", "ex_d", "ex_note"}));
    ASSERT_EQ(grid->rowCount(), 2);
    Names rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        std::string line;
        for (int column = 0; column < grid->columnCount(); ++column)
            line += (column ? "|" : "") + grid->item(row, column)->text().toStdString();
        rows.push_back(line);
    }
    EXPECT_EQ(rows, (Names{"http://example.org/a|http://example.org/Item|12|2024-01-31|NULL",
                           "http://example.org/b|http://example.org/Item|many|2024-02-01|x"}));
    // Only the cell that would fail carries a tooltip and an icon. Here that is row 1 (ex:b),
    // column 2 (ex_n), and the label counts exactly one such value.
    EXPECT_TRUE(grid->item(0, 2)->toolTip().isEmpty());
    EXPECT_EQ(grid->item(1, 2)->toolTip().toStdString(), "\"many\" is not a whole number");
    EXPECT_FALSE(grid->item(1, 2)->icon().isNull());
    EXPECT_EQ(Control<QLabel>(wizard->SummaryPage(), "lblPreview")->text().toStdString(),
              "Preview: the first 2 rows as they will be written; 1 value would fail (marked, "
              "the reason in its tooltip)");
}

// The URL kind puts the Url page before the source page. The source page has a Back button;
// isVisibleTo is used because that page is still hidden.
TEST_F(Wizards, AUrlSourceGoesIntoANewTableMadeWithTheCreateTableDialog) {
    const char* http = std::getenv("VELMORA_TEST_HTTP_URL");
    if (!http) GTEST_SKIP() << "no test HTTP server: run through scripts/test.sh";
    Open("RdfToTable", "Url");
    EXPECT_EQ(Captions(), (Names{"Url", "Source", "Target", "Summary", "Convert"}));
    EXPECT_FALSE(OneFile().UrlPage()->BackButton()->isVisible());
    EXPECT_TRUE(OneFile().SourcePage()->BackButton()->isVisibleTo(OneFile().SourcePage()));

    Control<QLineEdit>(OneFile().UrlPage(), "edtUrl")
        ->setText(QString(http) + "/files/download/people.nt");
    // The proposed name takes the source type's extension (".rdf": RDF/XML).
    Control<TFileNameEdit>(OneFile().UrlPage(), "edtSaveToFileName")
        ->SetText(dir.File("people.nt"));
    Button(OneFile().UrlPage(), "btnSaveFile")->click();
    ASSERT_TRUE(test::ProcessUntil([&] { return OneFile().UrlPage()->Controller().IsComplete(); }));
    OneFile().UrlPage()->NextButton()->click();
    ASSERT_EQ(Current(), OneFile().SourcePage())
        << (dialogs.Messages.empty() ? "" : dialogs.Messages[0]);
    EXPECT_NE(Control<TFileNameEdit>(OneFile().SourcePage(), "edtDataFile")->Text().find("people"),
              std::string::npos);
    // Back and Next again pass straight through, because the file was downloaded on this page
    // already; the URL page tests show that otherwise Next would download again.
    OneFile().SourcePage()->BackButton()->click();
    EXPECT_EQ(Current(), OneFile().UrlPage());
    OneFile().UrlPage()->NextButton()->click();
    ASSERT_EQ(Current(), OneFile().SourcePage());
    OneFile().SourcePage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->DestPage());

    // "Create New Table": the dialog over the source's sample, in the schema
    // shown; the new table is chosen and mapped by name.
    TableView().ShowTableDialog = [&](TCreateTableForm& form) {
        TCreateTableDlg dialog(form, dialogs);
        dialog.show();
        EXPECT_EQ(dialog.Form().cbbSchema->currentText().toStdString(), database);
        dialog.Form().edtTableName->setText("people");
        dialog.Form().OKBtn->click();
    };
    Control<QAbstractButton>(wizard->DestPage(), "btnNewTable")->click();
    EXPECT_EQ(Control<QComboBox>(wizard->DestPage(), "cbbDestTable")->currentText(), "people");
    EXPECT_EQ(Mapped(), (Names{"subject", "predicate", "object"}));

    wizard->DestPage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->SummaryPage());
    RunToEnd();
    EXPECT_GT(Count("people"), 0);
    std::string session = SaveSession("people.rif");
    ExpectHeadlessRunGivesTheSameRows(session, "people");
}

// The whole way of a user: the main window logged on, "Import 1 File to 1
// Table", the wizard on the example books into a new table, View, Close, and
// the saved session opened again from the launch dialog's recent sessions.
TEST_F(Wizards, AUserJourneyFromTheMainWindowThroughAWizardAndBack) {
    // NotShowLaunch stops the main window from opening the launch dialog itself; it is reset at
    // the end because it is shared application state.
    TAppSettings::NotShowLaunch = true;
    TMainForm form(*target, dialogs);
    std::vector<std::string> runs;
    // Both hooks record what the main window asks for and open the wizard through the fixture, so
    // the test can drive its pages.
    form.Wizards.RunNew = [&](const std::string& kind, const std::string& storeType) {
        runs.push_back(kind + " " + storeType);
        Open(kind, storeType);
    };
    form.Wizards.RunSession = [&](const std::string& kind, const std::string& file) {
        runs.push_back(kind + " " + file);
        Open(kind, "File");
        wizard->OpenSessionFile(file);
    };
    form.show();
    ASSERT_TRUE(test::ProcessUntil([&] { return form.IsConnected(); }));
    // First the kind of source: a file.
    test::WhenModal<TSelectSourceFileTypeDlg>([](TSelectSourceFileTypeDlg* kind) {
        kind->FromGroup()->Button(0)->click();
        kind->accept();
    });
    form.Form().actImport1To1->trigger();
    ASSERT_EQ(runs, Names{"RdfToTable File"});
    ASSERT_TRUE(wizard);

    ChooseSource(OneFile().SourcePage(), kBooks, "http://library.example.org/ns#Book");
    OneFile().SourcePage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->DestPage());
    // "Auto Detect" proposes what the profile (and so create_table=) decides:
    // the ISBNs stay text, the prices exact decimals, the dates dates.
    TRdfFileStruct books;
    books.Build(kBooks);
    books.SetDataViewMode(TRdfFileStruct::kModeRelational);
    const TClassProfile profile = books.Profile("http://library.example.org/ns#Book");
    TableView().ShowTableDialog = [&](TCreateTableForm& table) {
        TCreateTableDlg dialog(table, dialogs);
        dialog.show();
        QTableWidget* grid = dialog.Form().grdColumns;
        EXPECT_EQ(dialog.Form().cbbFieldTypeMode->currentText(), "Auto Detect");
        ASSERT_EQ(grid->rowCount(), static_cast<int>(profile.Columns.size()));
        for (int r = 0; r < grid->rowCount(); ++r) {
            const TColumnProfile& column = profile.Columns[static_cast<std::size_t>(r)];
            EXPECT_EQ(grid->item(r, 1)->text().toStdString(), column.SqlType) << column.Column;
            EXPECT_EQ(grid->item(r, 1)->toolTip().toStdString(), "Detected: " + column.TypeReason);
        }
        // Row 7 is ex_isbn, 6 ex_price and 4 ex_published, in the order of the table's columns.
        EXPECT_EQ(grid->item(7, 1)->text(), "varchar(255)");  // ex_isbn
        EXPECT_EQ(grid->item(7, 1)->toolTip(), "Detected: 13-digit identifiers stay text");
        EXPECT_EQ(grid->item(6, 1)->text(), "decimal(4,2)");  // ex_price
        EXPECT_EQ(grid->item(4, 1)->text(), "date");          // ex_published
        dialog.Form().edtTableName->setText("journey_books");
        dialog.Form().OKBtn->click();
    };
    Control<QAbstractButton>(wizard->DestPage(), "btnNewTable")->click();
    EXPECT_EQ(Control<QComboBox>(wizard->DestPage(), "cbbDestTable")->currentText(),
              "journey_books");
    wizard->DestPage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->SummaryPage());
    RunToEnd();
    EXPECT_EQ(Count("journey_books"), 5);

    Button(wizard->ConvertPage(), "btnView")->click();
    auto* window = TopLevel<TSqlForm>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::ProcessUntil([&] { return !window->Running(); }));
    window->close();
    std::string session = SaveSession("journey.rif");
    Button(wizard->ConvertPage(), "btnClose")->click();
    EXPECT_TRUE(wizard->Closed());

    // The launch dialog lists the saved session among the recent ones.
    test::WhenModal<TStartTaskDlg>([&](TStartTaskDlg* launch) {
        // The most recent session comes first, so the one just saved heads the list.
        auto recent = TStartTaskDlg::RecentSessions("RdfToTable");
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front(), session);
        launch->ChooseRecent("RdfToTable", recent.front());
    });
    form.Form().actSelectTask->trigger();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1], "RdfToTable " + session);
    // A loaded session opens on its summary page, which names the table the session was saved
    // with.
    ASSERT_EQ(Current(), wizard->SummaryPage());
    EXPECT_NE(
        Text(Control<QPlainTextEdit>(wizard->SummaryPage(), "memSummary")).find("journey_books"),
        std::string::npos);
    TAppSettings::NotShowLaunch = false;
}

// The main window's own wiring: the import command runs the wizard modally
// until a page closes it, and a file that is no session is an error shown,
// not one that reaches the event loop.
TEST_F(Wizards, TheMainWindowRunsTheWizardsModallyAndShowsTheirErrors) {
    TAppSettings::NotShowLaunch = true;
    TMainForm form(*target, dialogs);
    // Unlike the journey test, this uses the real wizard wiring, so the wizard runs modally inside
    // the trigger call.
    ConnectWizards(form, *factory, *target, dialogs);
    form.show();
    ASSERT_TRUE(test::ProcessUntil([&] { return form.IsConnected(); }));
    // Two timers run at once. The first answers the source-kind dialog; the second cancels the
    // wizard's first page once that page is modal, which lets the trigger return.
    test::WhenModal<TSelectSourceFileTypeDlg>([](TSelectSourceFileTypeDlg* kind) {
        kind->FromGroup()->Button(0)->click();
        kind->accept();
    });
    std::string shown;
    test::WhenModal<TWizardDlg>([&](TWizardDlg* page) {
        shown = page->windowTitle().toStdString();
        page->CancelButton()->click();
    });
    form.Form().actImport1To1->trigger();  // returns once the wizard has closed
    EXPECT_EQ(shown, "Source");

    std::string notASession = dir.Write("not-a-session.rif", "just text\n");
    // The missing [Load] section is reported through ShowError rather than thrown out of the event
    // loop.
    form.Wizards.RunSession("RdfToTable", notASession);
    ASSERT_FALSE(dialogs.Errors.empty());
    EXPECT_EQ(dialogs.Errors.back(),
              "session file: " + notASession + ": no section [Load], so it holds no session");
    TAppSettings::NotShowLaunch = false;
}

TEST_F(Wizards, AFolderOfThreeFilesRunsIntoOneTable) {
    Table("spo", "subject varchar(255), predicate varchar(255), object varchar(255)");
    // Each file holds one subject with two properties, so three files give 6 rows, 2 per file.
    for (const char* name : {"a", "b", "c"})
        dir.Write(std::string("set/") + name + ".ttl",
                  std::string("@prefix ex: <http://example.org/> .\nex:") + name + " ex:name \"" +
                      name + "\" ; ex:size \"1\" .\n");
    Open("RdfSetToTable");
    EXPECT_EQ(Captions(), (Names{"Open Source", "Source Config", "Target", "Summary", "Convert"}));
    ASSERT_EQ(Current(), Folder().FolderPage());
    EXPECT_FALSE(Folder().FolderPage()->BackButton()->isVisible());

    dialogs.Names.push_back(dir.File("set"));
    Control<TFileNameEdit>(Folder().FolderPage(), "edtDataFolder")->Browse();
    Folder().FolderPage()->NextButton()->click();
    ASSERT_EQ(Current(), Folder().FirstFilePage())
        << (dialogs.Messages.empty() ? "" : dialogs.Messages[0]);
    EXPECT_EQ(Control<TFileNameEdit>(Folder().FirstFilePage(), "edtDataFile")->Text(),
              dir.File("set/a.ttl"));
    Folder().FirstFilePage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->DestPage());
    ChooseTable("spo");
    EXPECT_EQ(Mapped(), (Names{"subject", "predicate", "object"}));
    wizard->DestPage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->SummaryPage());
    RunToEnd();
    EXPECT_EQ(Count("spo"), 6);
    // The batch bar counts files, not rows.
    EXPECT_EQ(Control<QProgressBar>(wizard->ConvertPage(), "pbBatch")->maximum(), 3);
    // Each file with its state and rows, as the run went.
    auto* files = Control<QTableWidget>(wizard->ConvertPage(), "grdFiles");
    ASSERT_EQ(files->rowCount(), 3);
    Names lines;
    for (int row = 0; row < files->rowCount(); ++row)
        lines.push_back(files->item(row, 0)->text().toStdString() + "|" +
                        files->item(row, 1)->text().toStdString() + "|" +
                        files->item(row, 2)->text().toStdString());
    EXPECT_EQ(lines, (Names{"a.ttl|done|2", "b.ttl|done|2", "c.ttl|done|2"}));
    // A folder session is saved with ".rin" and runs headless like a one-file session.
    std::string session = SaveSession("set.rin");
    ExpectHeadlessRunGivesTheSameRows(session, "spo");
}

// Each failed Next shows one message and stays on the page. The test clears the messages before
// each check so only that check's message is compared.
TEST_F(Wizards, TheDestinationPageChecksItsChoicesAndCancelClosesWithoutAsking) {
    Table("keyed", "id varchar(255) primary key, name varchar(255), note varchar(255)");
    ToDestination(kPeople);
    QWidget* page = wizard->DestPage();
    auto* next = page->findChild<QPushButton*>("btnNext");
    next->click();
    EXPECT_EQ(dialogs.Messages, Names{"select table name"});
    ChooseTable("keyed");
    // The columns id, name and note do not share names with the source's fields, so they are
    // mapped by position.
    EXPECT_EQ(Mapped(), (Names{"id", "name", "note"})) << "by position";

    auto* loadType = Control<QComboBox>(page, "cbbLoadType");
    auto* key = Control<QComboBox>(page, "cbbUpdateKey");
    EXPECT_EQ(loadType->currentText(), "Append");
    EXPECT_FALSE(key->isVisible());
    Choose(loadType, "Update");
    EXPECT_TRUE(key->isVisible());
    EXPECT_TRUE(Control<QWidget>(page, "lblUpdateKey")->isVisible());
    // The update key box lists the unique key first and preselects it.
    EXPECT_EQ(key->itemText(0), "id") << "the unique key comes first";
    EXPECT_EQ(key->currentText(), "id") << "and is offered";
    key->setCurrentIndex(-1);
    dialogs.Messages.clear();
    next->click();
    EXPECT_EQ(dialogs.Messages, Names{"select update key"});

    Choose(key, "id");
    // Unchecking row 0 excludes id, the chosen update key, from the map, so Next refuses.
    MapView().Grid()->item(0, V::kInclude)->setCheckState(Qt::Unchecked);
    dialogs.Messages.clear();
    next->click();
    EXPECT_EQ(dialogs.Messages, Names{"Please check Update Key: id"});
    EXPECT_EQ(Current(), page);

    Choose(loadType, "Append");
    EXPECT_FALSE(key->isVisible());
    // Button 1 of rgSaveTo writes to an SQL file, which enables the file edit and requires a name.
    Control<TRadioGroup>(page, "rgSaveTo")->Button(1)->click();
    EXPECT_TRUE(Control<QWidget>(page, "edtSqlFile")->isEnabled());
    dialogs.Messages.clear();
    next->click();
    EXPECT_EQ(dialogs.Messages, Names{"enter SQL file name"});

    // Cancel closes without asking, although the session was never saved.
    wizard->DestPage()->CancelButton()->click();
    EXPECT_TRUE(wizard->Closed());
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(dialogs.Questions.empty());
}

// The schema named in the session does not exist, so the destination falls back to the first
// schema listed. The table list follows that shown schema. "SaveTo=Nowhere" is read as the
// default, "Database Table".
TEST_F(Wizards, ALoadedSessionOpensOnItsSummaryAndAGoneSchemaGivesTheFirst) {
    // No table: a session's table is read from its schema as the session loads.
    std::string file = dir.Write("gone.rif",
                                 "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                                 "SourceStoreType=\nSourceFile=" +
                                     kPeople +
                                     "\nDestSchema=velmora_no_such_schema\nLoadType=0\n"
                                     "SaveTo=Nowhere\nLoadRowsType=Part\nLoadRows=5\n");
    Open("RdfToTable", "File");
    wizard->OpenSessionFile(file);
    ASSERT_EQ(Current(), wizard->SummaryPage());
    std::string summary = Text(Control<QPlainTextEdit>(wizard->SummaryPage(), "memSummary"));
    EXPECT_NE(summary.find("\n  Rows:           5 from row 1\n"), std::string::npos) << summary;
    auto* schema = Control<QComboBox>(wizard->DestPage(), "cbbDestSchema");
    EXPECT_EQ(schema->currentIndex(), 0);
    EXPECT_EQ(TableView().CurrentSchema(), schema->currentText().toStdString())
        << "the tables listed are those of the schema shown";
    EXPECT_EQ(Control<TRadioGroup>(wizard->DestPage(), "rgSaveTo")->Text(), "Database Table");

    // "All" stores no row count, whatever the hidden field holds.
    auto* rows = Control<QComboBox>(wizard->SummaryPage(), "cbbConvertRows");
    EXPECT_EQ(rows->currentText(), "Part");
    EXPECT_EQ(Control<QSpinBox>(wizard->SummaryPage(), "edtConvertRows")->value(), 5);
    Choose(rows, "All");
    // With "All" chosen, LoadRows is stored as 0 however many rows the hidden spin box holds.
    wizard->ViewConfiguration().SaveAllOptions();
    EXPECT_EQ(wizard->Session().RowsSelectOptions->LoadRows, 0);

    // "Back" leads to the destination page.
    wizard->SummaryPage()->BackButton()->click();
    EXPECT_EQ(Current(), wizard->DestPage());
}

// A session whose table was dropped since it was saved still opens; the
// destination page then asks for a table before the run can start.
TEST_F(Wizards, ALoadedSessionWhoseTableIsGoneOpensAndAsksForATable) {
    // The session names an existing schema but a table that does not exist there.
    std::string file = dir.Write("dropped.rif",
                                 "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                                 "SourceStoreType=\nSourceFile=" +
                                     kPeople + "\nDestSchema=" + database +
                                     "\nDestTable=dropped_since\nLoadType=0\n");
    Open("RdfToTable", "File");
    wizard->OpenSessionFile(file);
    ASSERT_EQ(Current(), wizard->SummaryPage())
        << (dialogs.Errors.empty() ? "" : dialogs.Errors[0]);
    wizard->SummaryPage()->BackButton()->click();
    ASSERT_EQ(Current(), wizard->DestPage());
    // The missing table leaves no table selected, index -1, so Next stops with the same message as
    // an empty choice.
    EXPECT_EQ(Control<QComboBox>(wizard->DestPage(), "cbbDestTable")->currentIndex(), -1);
    wizard->DestPage()->NextButton()->click();
    EXPECT_EQ(Current(), wizard->DestPage());
    ASSERT_FALSE(dialogs.Messages.empty());
    EXPECT_EQ(dialogs.Messages.back(), "select table name");
}

TEST_F(Wizards, ALoadedUrlSessionOpensOnItsUrlPage) {
    // The session's file already exists, so opening the session only fills the URL page; nothing
    // contacts the address on port 9.
    std::string data = dir.Write(
        "downloaded.nt", test::ReadBytes(std::string(VELMORA_TEST_DATA) + "/download/people.nt"));
    std::string file =
        dir.Write("url.rif",
                  "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                  "SourceStoreType=Url\nSourceFile=" +
                      data + "\nSourceUrl=http://127.0.0.1:9/people.nt\nLoadType=0\n");
    Open("RdfToTable", "Url");
    wizard->OpenSessionFile(file);
    ASSERT_EQ(Current(), OneFile().UrlPage());
    EXPECT_EQ(Control<QLineEdit>(OneFile().UrlPage(), "edtUrl")->text(),
              "http://127.0.0.1:9/people.nt");
    EXPECT_EQ(Control<TFileNameEdit>(OneFile().UrlPage(), "edtSaveToFileName")->Text(), data);
}

TEST_F(Wizards, StopEndsALongRunAndTheTableKeepsWhatTheRunWrote) {
    Table("spo", "subject varchar(255), predicate varchar(255), object varchar(255)");
    const std::string big = dir.File("big.nt");
    {
        std::ofstream out(big);
        // One million triples with distinct subjects make a run long enough to stop part way and
        // then prove each row was written once.
        for (int i = 0; i < 1000000; ++i)
            out << "<http://example.org/s" << i << "> <http://example.org/p> \"" << i << "\" .\n";
    }
    ToSummary(big, "spo");
    wizard->SummaryPage()->NextButton()->click();
    auto* page = wizard->ConvertPage();
    EXPECT_FALSE(Button(page, "btnClose")->isEnabled()) << "while running";
    EXPECT_TRUE(Button(page, "btnStop")->isEnabled());
    // Stop is pressed only after the table has rows, so the partial count below is above 0.
    ASSERT_TRUE(test::ProcessUntil([&] { return Count("spo") > 0; }, 300000));

    Button(page, "btnStop")->click();
    EXPECT_NE(Output().find("Stopped"), std::string::npos);
    // Close becomes enabled as soon as Stop is clicked, before the worker ends; btnView marks the
    // end.
    EXPECT_TRUE(Button(page, "btnClose")->isEnabled()) << "at once";
    EXPECT_EQ(QApplication::applicationDisplayName(), "VelmoraConvert Stop");
    ASSERT_TRUE(test::ProcessUntil([&] { return Button(page, "btnView")->isEnabled(); }, 120000));
    EXPECT_FALSE(Button(page, "btnStop")->isEnabled());
    auto& run = dynamic_cast<TConvertSessionExecuteController&>(
        wizard->ViewConfiguration().ExecuteController());
    const TConvertRunResult& result = run.Executor().Result();
    EXPECT_TRUE(result.Stopped);
    EXPECT_LT(Count("spo"), 1000000);
    // The rows in the table equal the count the stopped run reports.
    EXPECT_EQ(Count("spo"), result.TotalConverted);

    // "Resume" loads the rest, each row once.
    ASSERT_TRUE(Button(page, "btnResume")->isEnabled());
    Button(page, "btnResume")->click();
    EXPECT_FALSE(Button(page, "btnResume")->isEnabled()) << "while running";
    ASSERT_TRUE(test::ProcessUntil([&] { return Button(page, "btnView")->isEnabled(); }, 300000));
    EXPECT_FALSE(Button(page, "btnResume")->isEnabled()) << "nothing left to resume";
    EXPECT_EQ(Count("spo"), 1000000);
    // Distinct subjects equal the total, so Resume wrote no row twice.
    EXPECT_EQ(Rows("select count(distinct subject) from " + database + ".spo"),
              std::vector<std::string>{"1000000"});
    EXPECT_NE(Output().find("Resumed: "), std::string::npos) << Output();

    // A session never saved is offered for saving when the wizard closes.
    Button(page, "btnClose")->click();
    // A session never saved counts as changed, so closing asks exactly once. The question names
    // the file and the target table.
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    // In the user's words: the file and the table, no class of the program.
    EXPECT_EQ(dialogs.Questions[0],
              "Save changed session now?\r\nbig.nt into " + database + ".spo");
    EXPECT_TRUE(wizard->Closed());
}

TEST_F(Wizards, RowsWrittenToAnSqlFileAreViewedInTheFileViewer) {
    Table("spo", "subject varchar(255), predicate varchar(255), object varchar(255)");
    ToDestination(kPeople);
    ChooseTable("spo");
    // Button 1 of rgSaveTo writes insert statements to the SQL file instead of the table.
    Control<TRadioGroup>(wizard->DestPage(), "rgSaveTo")->Button(1)->click();
    const std::string sql = dir.File("people.sql");
    Control<TFileNameEdit>(wizard->DestPage(), "edtSqlFile")->SetText(sql);
    wizard->DestPage()->NextButton()->click();
    ASSERT_EQ(Current(), wizard->SummaryPage());
    RunToEnd();
    EXPECT_EQ(Count("spo"), 0) << "nothing went to the table";
    EXPECT_NE(test::ReadBytes(sql).find("insert into"), std::string::npos) << test::ReadBytes(sql);
    Button(wizard->ConvertPage(), "btnView")->click();
    auto* viewer = TopLevel<TFileViewerForm>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle().toStdString().find("people.sql") != std::string::npos, true);
    viewer->close();
}

TEST_F(Wizards, RunHoldsTheApplicationUntilAPageCloses) {
    // Without Modeless, Run holds the application until a page closes, so the check must run from
    // inside that loop.
    type.SetKindName("RdfToTable");
    type.SourceStoreType = "File";
    wizard = NewConvertWizard(type, *factory);
    QWidget* first = wizard->Pages().front().get();
    bool modal = false;
    // Queued: it runs inside Run's own loop, once the first page is up.
    QMetaObject::invokeMethod(
        first,
        [&] {
            modal = first->isVisible() && first->windowModality() == Qt::ApplicationModal;
            first->close();
        },
        Qt::QueuedConnection);
    wizard->Run();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(wizard->Closed());
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(Wizards, ALogFileThatCannotBeWrittenEndsTheRunWithItsError) {
    Table("spo", "subject varchar(255), predicate varchar(255), object varchar(255)");
    struct Case {
        const char* name;
        bool goneBeforeStart;  // else gone once the run is under way
    };
    // The log folder is removed either before Next or right after the run starts. Either way the
    // run must end with one error that names run.log, leaving Stop disabled and Close and View
    // enabled.
    for (const Case& c : {Case{"before the start", true}, Case{"during the run", false}}) {
        SCOPED_TRACE(c.name);
        dialogs.Errors.clear();
        ToSummary(kPeople, "spo");
        const std::string logs = dir.File("logs");
        std::filesystem::create_directories(logs);
        Control<TFileNameEdit>(wizard->SummaryPage(), "edtLogFile")->SetText(logs + "/run.log");
        if (c.goneBeforeStart) std::filesystem::remove_all(logs);
        wizard->SummaryPage()->NextButton()->click();
        if (!c.goneBeforeStart) std::filesystem::remove_all(logs);
        QWidget* page = wizard->ConvertPage();
        ASSERT_TRUE(test::ProcessUntil([&] { return Button(page, "btnView")->isEnabled(); }));
        EXPECT_FALSE(Button(page, "btnStop")->isEnabled());
        EXPECT_TRUE(Button(page, "btnClose")->isEnabled());
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_NE(dialogs.Errors[0].find("run.log"), std::string::npos) << dialogs.Errors[0];
        // Releasing the wizard and emptying the table lets the next case start with a fresh wizard
        // on an empty table.
        wizard.reset();
        Admin().Execute("delete from " + database + ".spo");
    }
}

// A file or folder dropped on the main window opens its wizard on it.
TEST_F(Wizards, ADroppedFileIsOnItsFirstPage) {
    Open("RdfToTable", "File");
    // Presetting the source fills the first page as a chosen file would, including its 7 preview
    // rows.
    PresetWizardSource(*wizard, kPeople, "");
    EXPECT_EQ(Control<TFileNameEdit>(OneFile().SourcePage(), "edtDataFile")->Text(), kPeople);
    EXPECT_EQ(Control<QTableWidget>(OneFile().SourcePage(), "grdData")->rowCount(), 7);
}

TEST_F(Wizards, ADroppedFolderIsOnItsFirstPage) {
    for (const char* name : {"a", "b", "c"})
        dir.Write(std::string("drop/") + name + ".ttl", "<http://x/a> <http://x/b> \"c\" .\n");
    Open("RdfSetToTable");
    // The folder and the filter go onto the folder page. Next then shows a.ttl, the first of the
    // filtered files.
    PresetWizardSource(*wizard, dir.File("drop"), "*.ttl");
    EXPECT_EQ(Control<TFileNameEdit>(Folder().FolderPage(), "edtDataFolder")->Text(),
              dir.File("drop"));
    EXPECT_EQ(Control<QComboBox>(Folder().FolderPage(), "cbbFilter")->currentText(), "*.ttl");
    Folder().FolderPage()->NextButton()->click();
    ASSERT_EQ(Current(), Folder().FirstFilePage())
        << (dialogs.Messages.empty() ? "" : dialogs.Messages[0]);
    EXPECT_EQ(Control<TFileNameEdit>(Folder().FirstFilePage(), "edtDataFile")->Text(),
              dir.File("drop/a.ttl"));
}

TEST_F(Wizards, ASourceNamedLikeATableChoosesItAndAnotherClearsTheChoice) {
    Table("people", "subject varchar(255), predicate varchar(255), object varchar(255)");
    Open("RdfToTable", "File");
    auto* table = Control<QComboBox>(wizard->DestPage(), "cbbDestTable");
    ChooseSource(OneFile().SourcePage(), kPeople);
    // A source whose file name matches an existing table selects it before the destination page is
    // shown, and maps it.
    EXPECT_EQ(table->currentText(), "people");
    EXPECT_EQ(Mapped(), (Names{"subject", "predicate", "object"}));
    ChooseSource(OneFile().SourcePage(),
                 dir.Write("other.ttl", "<http://x/a> <http://x/b> \"c\" .\n"));
    // A file with no matching table clears the earlier choice rather than keeping "people".
    EXPECT_EQ(table->currentIndex(), -1);
    // Tables are usually lower case: the existing name is chosen whatever the
    // case of the file's.
    ChooseSource(OneFile().SourcePage(),
                 dir.Write("PEOPLE.ttl", "<http://x/a> <http://x/b> \"c\" .\n"));
    EXPECT_EQ(table->currentText(), "people");
}

}  // namespace
}  // namespace velmora
