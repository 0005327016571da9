// Renders each page and dialog of the window layer, filled as a user would see
// it, into PNG files: ui_screenshots FOLDER. Runs under any Qt platform
// (offscreen in scripts/screenshots.sh). With VELMORA_TEST_HTTP_URL set, the URL
// page shows a finished download from that server; with the VELMORA_TEST_MYSQL_*
// variables, the SQL window, "View Data" and the logon dialog show a real
// server's answers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <Qsci/qsciscintilla.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "app/UAppContext.h"
#include "app/UAppSettings.h"
#include "automation/UBatchFileCreator.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "mysql/TestServer.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/connect/UDBLogonOption.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UMysqlClasses.h"
#include "rdf/sources/UFolderChoiceOptions.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "support/FakeCrontab.h"
#include "support/TempDir.h"
#include "ui/PageFixtures.h"
#include "ui/UiTestSupport.h"
#include "ui/database/UCreateTableDlg.h"
#include "ui/database/UDBInfoDlg.h"
#include "ui/database/UDBObjectView.h"
#include "ui/database/UFileViewerForm.h"
#include "ui/database/UMysqlLogonForm.h"
#include "ui/database/UPanDBGrid.h"
#include "ui/database/USqlForm.h"
#include "ui/database/UViewDataForm.h"
#include "ui/parts/UFolderChoiceView.h"
#include "ui/parts/UProfileDlg.h"
#include "ui/parts/URdfSourceView.h"
#include "ui/parts/USourceSetController.h"
#include "ui/shell/UAboutDlg.h"
#include "ui/shell/ULogonBatchFileCreateDlg.h"
#include "ui/shell/UMDIPager.h"
#include "ui/shell/UMainForm.h"
#include "ui/shell/UStartTaskDlg.h"
#include "ui/shell/UTabRenameDlg.h"
#include "ui/shell/UTaskSchedulerDlg.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/widgets/USaveSessionDlg.h"
#include "ui/widgets/USqlMessageForm.h"
#include "ui/widgets/UTextViewerForm.h"
#include "ui/wizard/UConvertDlg.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/ULoadOptionDlg.h"
#include "ui/wizard/UOpenFolderDlg.h"
#include "ui/wizard/UOpenRdfDlg.h"
#include "ui/wizard/UOpenUrlController.h"
#include "ui/wizard/UOpenUrlDlg.h"
#include "ui/wizard/USelectSourceFileTypeDlg.h"
#include "ui/wizard/USummaryDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"
#include "ui_UCreateTableDlg.h"
#include "ui_UMysqlLogonForm.h"

using namespace velmora;

namespace {

const TWizardSteps kOneFileSteps = {{"Url", "Open Url"},
                                    {"Source", "Config Source"},
                                    {"Target", "Set Target"},
                                    {"Summary", "Summary"},
                                    {"Convert", "Convert Data"}};
const TWizardSteps kFolderSteps = {{"Open Source", "Open Source Set"},
                                   {"Source Config", "Config Source"},
                                   {"Target", "Set Target"},
                                   {"Summary", "Summary"},
                                   {"Convert", "Convert Data"}};

// Renders the widget at `size` (its own size when empty).
bool Save(QWidget& page, const std::filesystem::path& folder, const char* name,
          QSize size = QSize(900, 620)) {
    // A default-constructed QSize is invalid, so callers passing {} keep the widget's own size,
    // while the default 900 by 620 is valid and resizes the page before it is shown.
    if (size.isValid()) page.resize(size);
    page.show();
    // Showing and then processing pending events lets layouts and paints run before grab, so the
    // picture holds the filled, laid-out widget.
    QApplication::processEvents();
    std::string file = (folder / name).string();
    // grab renders the widget into a pixmap, and save chooses the image format from the file's
    // extension, here always .png.
    bool ok = page.grab().save(QString::fromStdString(file));
    // One line per file goes to standard output, so a script's log shows which picture failed.
    // Callers fold the result into their own flag and carry on with the rest.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

// The logon dialog, the SQL window, the create-table dialog and the small
// dialogs.
bool SaveDialogs(const std::filesystem::path& out, test::TScriptedDialogs& dialogs) {
    // Results are combined with &=, so one failed save makes the whole result false while every
    // later screenshot is still attempted.
    bool ok = true;
    RegisterMysqlClasses();
    // server.ok decides each step below that needs a live database. Without it, only the pictures
    // that need no connection are written.
    test::TestServer server = test::TestServer::FromEnvironment();
    // The logon object outlives the form's block; its connection is reused at 249 for the SQL
    // window and the data view.
    TDBLogon logon;
    {
        TMysqlLogonForm form;
        form.SetDialogs(dialogs);
        form.SetLogon(logon.Tunnel(), logon.LogonOption());
        form.SetConnection(&logon.Connection());
        form.SetFormUseMode(TFormUseMode::fumSingleLogon);
        // First shot with the form as it opens, at its own size.
        ok &= Save(form, out, "logon-first-use.png", {});
        auto& f = form.Form();
        // These typed values stay in the SSH shot when there is no server. With a server, the
        // host, port and password are overwritten just below.
        f.edServer->setText("db.example.org");
        f.edPassword->setText("secret");
        f.cbbDatabase->setEditText("books");
        if (server.ok) {
            f.edServer->setText(QString::fromStdString(server.host));
            f.edPort->setText(QString::number(server.port));
            // A wrong password makes Connect fail against the real server, so the captured dialog
            // shows its failure state.
            f.edPassword->setText("wrong password");
            f.btnConnect->click();
            ok &= Save(form, out, "logon-failed.png", {});
        }
        // The SSH tab is made current first so the grab shows it. The checkbox is then clicked as
        // a user would.
        f.pgc1->setCurrentWidget(f.tsSSH);
        f.chkUseSSH->click();
        f.edSSHHost->setText("gateway.example.org");
        f.edSSHUserName->setText("deploy");
        f.edSSHPassword->setText("secret");
        ok &= Save(form, out, "logon-ssh.png", {});
    }
    if (server.ok) {
        // The live-server logon goes through the command-line style name/value list rather than
        // the form.
        logon.LogonByCmd({{"mysql_server", server.host},
                          {"mysql_port", std::to_string(server.port)},
                          {"mysql_username", server.user},
                          {"mysql_password", server.password},
                          {"mysql_unicode", "True"}});
        TMysqlConnection& c = logon.Connection();
        // Dropping and recreating books makes every run start from the same 1200 rows, whatever an
        // earlier run left.
        c.Execute("create database if not exists velmora_shots");
        c.SetDatabase("velmora_shots");
        c.Execute("drop table if exists books");
        c.Execute(
            "create table books (id int primary key, title varchar(80), author "
            "varchar(60), price decimal(8,2), summary text, isbn varbinary(8))");
        // seq_1_to_1200 is a MariaDB sequence table, giving seq from 1 to 1200. For seq 7: price
        // 9.5 + 7 = 16.5, the author is the fourth name (elt(1 + 3)), and isbn holds the bytes of
        // hex 7.
        c.Execute(
            "insert into books select seq, concat('Book number ', seq), "
            "elt(1 + seq % 4, 'Ada Lovelace', 'Alan Turing', 'Grace Hopper', "
            "'Edsger Dijkstra'), 9.5 + seq % 30, concat('A long summary of book ', seq, "
            "'.\nSecond line.'), unhex(hex(seq)) from seq_1_to_1200");
        TSqlForm form(c, dialogs);
        form.SetSql("select * from books\nwhere price > 10\norder by id;");
        // Run works in the background; the loop below pumps events until Running() turns false,
        // then one more pass repaints the results.
        form.Run();
        test::ProcessUntil([&] { return !form.Running(); });
        QApplication::processEvents();
        ok &= Save(form, out, "sql-select.png");
        // Scrolling to the bottom shows how the grid looks deep into the 1200-row result.
        form.Grid()->scrollToBottom();
        QApplication::processEvents();
        ok &= Save(form, out, "sql-select-scrolled.png");
        // Row 1 already exists from the fill above, so the second statement collides with the
        // primary key. The shot is named for that failed script.
        form.SetSql(
            "update books set price = price + 1 where id <= 1100;\n"
            "insert into books (id, title) values (1, 'again');\n"
            "delete from books where id > 2000;");
        form.Run();
        test::ProcessUntil([&] { return !form.Running(); });
        QApplication::processEvents();
        ok &= Save(form, out, "sql-script-failed.png");

        // The data view opens its own query on the same connection and is saved at its own size.
        TViewDataForm view(c, dialogs);
        view.Open("select id, title, author, price from books");
        ok &= Save(view, out, "view-data.png", {});
    }
    {
        // The creator made for "Mysql" owns the rules the form uses; it must outlive the form and
        // the dialog built on it.
        auto creator = CreateTableCreator("Mysql");
        TCreateTableForm form(*creator);
        form.TableName = "person";
        form.Schemas = {"books", "velmora_shots"};
        form.SchemaName = "velmora_shots";
        TNameValueList fields(true);
        // Only "id" becomes int; every other name gets varchar(255). The list includes a name with
        // a space and one with dots.
        for (const char* name :
             {"id", "name", "birth date", "email", "homepage", "items.item.note"})
            fields.Add(name, std::string(name) == "id" ? "int" : "varchar(255)");
        form.FillForCreation(fields);
        // Columns[0] is the first field added, "id". It is marked after FillForCreation, which
        // builds the column list from fields.
        form.Columns[0].NotNull = form.Columns[0].PrimaryKey = true;
        form.Indexes.push_back({"ix_name", "name", "UNIQUE"});
        TCreateTableDlg dialog(form, dialogs);
        ok &= Save(dialog, out, "create-table-columns.png", {});
        // Switching to the indexes tab shows the unique index pushed at 295.
        dialog.Form().pgcTable->setCurrentWidget(dialog.Form().tsIndexes);
        ok &= Save(dialog, out, "create-table-indexes.png", {});
        // ViewSql must run before 303, which reads the SQL text from the dialog's synSql editor
        // for the message box.
        dialog.ViewSql();
        ok &= Save(dialog, out, "create-table-sql.png", {});
        TSqlMessageForm message;
        message.SetMessage("Table created.", dialog.Form().synSql->text().toStdString());
        ok &= Save(message, out, "sql-message.png", {});
    }
    {
        TDBInfoDlg info("", "DB Type: Mysql\r\nVersion: 10.11.6-MariaDB-0+deb12u1");
        ok &= Save(info, out, "database-information.png", {});
        TLoadOptionDlg options({"varchar(255)", "text"});
        ok &= Save(options, out, "options.png", {});
        TProfileDlg profile(std::string(VELMORA_TEST_DATA) + "/profile.nt",
                            "http://example.org/Book", false);
        QEventLoop loop;
        QObject::connect(&profile, &TProfileDlg::finished, &loop, &QEventLoop::quit);
        // The loop runs only while the profile is still working. If it had already finished, exec
        // would wait for a finished signal that never comes.
        if (profile.Running()) loop.exec();
        ok &= Save(profile, out, "profile-report.png", {});
        TSelectSourceFileTypeDlg type;
        ok &= Save(type, out, "select-convert-type.png", {});
        TTabRenameDlg rename(" Query");
        ok &= Save(rename, out, "rename-tab.png", {});
        TTextViewerForm text;
        text.SetText("A long summary of book 7.\nSecond line.");
        ok &= Save(text, out, "text-viewer.png", {});
        TLogViewerForm log;
        ok &= Save(log, out, "log-viewer.png", {});
        std::filesystem::path sql = std::filesystem::temp_directory_path() / "velmora-shot.sql";
        // The temporary ofstream is destroyed at the end of the statement, which flushes and
        // closes the file before LoadFile reads it.
        std::ofstream(sql) << "-- the statements of a run\ninsert into `books` (`id`, `title`) "
                              "values (1, 'Book one');\nupdate `books` set `price` = 12.5 where "
                              "`id` = 1;\n";
        TFileViewerForm file;
        file.LoadFile(sql.string());
        ok &= Save(file, out, "file-viewer.png", {});
        // The file is removed only after the grab, since the viewer was filled from it.
        std::filesystem::remove(sql);
    }
    return ok;
}

// The main window connected, with the tree filled and two SQL windows as
// tabs; the launch, batch-file and scheduled-task dialogs.
bool SaveMainWindow(const std::filesystem::path& out, test::TScriptedDialogs& dialogs) {
    bool ok = true;
    test::TestServer server = test::TestServer::FromEnvironment();
    // The static setting is turned on for the main-window shots and turned back off at 383 before
    // the launch dialog is built.
    TAppSettings::NotShowLaunch = true;
    TDBObjectFactory factory("Mysql");
    if (server.ok) {
        TMysqlConnection& c = factory.GetConnection();
        factory.GetLogon().LogonByCmd({{"mysql_server", server.host},
                                       {"mysql_port", std::to_string(server.port)},
                                       {"mysql_username", server.user},
                                       {"mysql_password", server.password},
                                       {"mysql_unicode", "True"}});
        c.Execute("create database if not exists velmora_shots");
        c.Execute("create database if not exists velmora_archive");
        c.SetDatabase("velmora_shots");
        c.Execute("create table if not exists authors (id int primary key, name varchar(60))");
        // The view selects from books, which SaveDialogs creates. main therefore calls SaveDialogs
        // first, with the same server.
        c.Execute(
            "create or replace view cheap_books as select id, title from books "
            "where price < 15");
    }
    {
        TMainForm form(factory, dialogs);
        form.resize(1100, 700);
        // The empty-window shot is taken right after ShowConnection; with a server, the tree and
        // tabs are added to this same form below.
        form.ShowConnection();
        ok &= Save(form, out, "main-window-empty.png", {});
        if (server.ok) {
            form.ObjectView().Select("books");
            // Selecting books and triggering the View Data action opens a window for that table,
            // beside the query window opened next.
            form.ObjectView().ViewDataAction()->trigger();
            form.OpenSqlWindow(" Query",
                               "select author, count(*) as books\nfrom books\n"
                               "group by author\norder by author;",
                               true);
            // The wait pumps events until no pager window is still running. static_cast takes each
            // window's widget to be a TSqlForm.
            test::ProcessUntil([&] {
                for (int i = 0; i < form.Pager().Count(); ++i)
                    if (static_cast<TSqlForm*>(form.Pager().WindowAt(i)->widget())->Running())
                        return false;
                return true;
            });
            QApplication::processEvents();
            ok &= Save(form, out, "main-window-connected.png", {});
        }
    }
    {
        TAppSettings::NotShowLaunch = false;
        TStartTaskDlg launch(dialogs);
        ok &= Save(launch, out, "launch.png", {});
    }
    {
        TMysqlDBLogonOption logon;
        logon.Server = "db.example.org";
        logon.Port = "3306";
        logon.Username = "loader";
        logon.Password = "secret";
        logon.Database = "library";
        logon.UseUnicode = "True";
        TLogonBatchFileCreator creator;
        creator.SetLogonOptions(nullptr, &logon);
        // The batch dialog gets the options that the creator derives from the logon fields above
        // for one session file path.
        TLogonBatchFileCreateDlg batch(creator.OptionsFor("/home/ada/Documents/Velmora/books.rif"),
                                       dialogs);
        ok &= Save(batch, out, "batch-file.png", {});
    }
    {
        test::TempDir tmp;
        test::FakeCrontab crontab(tmp);
        // The crontab text mixes two unrelated entries with two commands, each preceded by a
        // "velmora-task" marker comment.
        crontab.SetText(
            "MAILTO=ada\n0 * * * * /usr/bin/backup\n"
            "# velmora-task: /home/ada/Documents/Velmora/books.sh\n"
            "30 2 * * * '/home/ada/Documents/Velmora/books.sh'\n"
            "# velmora-task: /home/ada/Documents/Velmora/authors.sh\n"
            "0 6 * * 1-5 '/home/ada/Documents/Velmora/authors.sh'\n");
        TTaskSchedulerDlg scheduler(dialogs);
        // A new task is added for a third script before the grab, beside the entries read from the
        // crontab.
        scheduler.NewTask("/home/ada/Documents/Velmora/library.sh");
        ok &= Save(scheduler, out, "scheduled-tasks.png", {});
        TAboutDlg about;
        ok &= Save(about, out, "about.png", {});
    }
    return ok;
}

// Both wizards run through every page with the example books and a folder of
// three files, against the server's database "velmora_shots".
bool SaveWizards(const std::filesystem::path& out, test::TScriptedDialogs& dialogs) {
    test::TestServer server = test::TestServer::FromEnvironment();
    // Without a server both wizards are skipped, and the result is true, so a missing server does
    // not count as a failure.
    if (!server.ok) return true;
    RegisterMysqlClasses();
    const std::string database = "velmora_shots";
    TDBObjectFactory target("Mysql");
    TCmdValues logon{{"mysql_server", server.host},
                     {"mysql_port", std::to_string(server.port)},
                     {"mysql_username", server.user},
                     {"mysql_password", server.password},
                     {"mysql_unicode", "true"}};
    target.GetLogon().LogonByCmd(logon);
    TMysqlConnection& connection = target.GetConnection();
    // Dropping and recreating the database gives fresh book and spo tables. This also removes the
    // books table from the earlier functions, which have already run by then; 522 drops it again.
    connection.Execute("drop database if exists " + database);
    connection.Execute("create database " + database + " character set utf8mb4");
    connection.SetDatabase(database);
    connection.Execute(
        "create table book (subject varchar(255), a varchar(40), title varchar(255), "
        "author varchar(255), published date, pages int, price decimal(8,2), isbn varchar(20))");
    connection.Execute(
        "create table spo (subject varchar(255), predicate varchar(255), "
        "object varchar(255))");
    // The convert factory writes through the target factory, and both reach the wizard through the
    // context set on the session factory at 450.
    TDBConvertObjectFactory convert;
    convert.SetDBFactory(&target);
    TAppContext context;
    context.GUIMode = true;
    context.TargetDBFactory = &target;
    context.TargetConvertFactory = &convert;
    TWindowSessionObjectFactory factory(dialogs);
    factory.SetContext(&context);
    bool ok = true;
    // Each wizard ends the same way: target page, Next, summary, Next. The wait for the convert
    // page's View button to become enabled marks the end of the run before its picture is taken.
    auto finish = [&](TConvertWizard& wizard, const char* prefix) {
        std::string name = prefix;
        ok &= Save(*wizard.DestPage(), out, (name + "-target.png").c_str());
        wizard.DestPage()->NextButton()->click();
        ok &= Save(*wizard.SummaryPage(), out, (name + "-summary.png").c_str());
        wizard.SummaryPage()->NextButton()->click();
        auto* view = wizard.ConvertPage()->findChild<QPushButton*>("btnView");
        test::ProcessUntil([&] { return view->isEnabled(); });
        ok &= Save(*wizard.ConvertPage(), out, (name + "-convert.png").c_str());
    };
    {
        TConvertTypeOptions type;
        type.SetKindName("RdfToTable");
        type.SourceStoreType = "File";
        auto wizard = NewConvertWizard(type, factory);
        // The code after Run drives the pages directly, so Run must return instead of blocking;
        // Modeless is set before it for that.
        wizard->Modeless = true;
        wizard->Run();
        // The reference dynamic_cast throws std::bad_cast if the RdfToTable kind produced another
        // wizard type.
        auto& one = dynamic_cast<T1To1Wizard&>(*wizard);
        wizard->ViewConfiguration().SourceArea().SetFileName(std::string(VELMORA_TEST_DATA) +
                                                             "/../../examples/books.ttl");
        // Button 1 is the relational mode, as on the RDF file page in main; it offers the class
        // list read next.
        one.SourcePage()->findChild<TRadioGroup*>("rgDataViewAs")->Button(1)->click();
        auto* classes = one.SourcePage()->findChild<QComboBox*>("cbbRdfClassType");
        // findText gives -1 when the class is absent, and setting index -1 leaves the combo box
        // with no selection.
        classes->setCurrentIndex(classes->findText("http://library.example.org/ns#Book"));
        ok &= Save(*one.SourcePage(), out, "one-file-source.png");
        one.SourcePage()->NextButton()->click();
        auto* tables = wizard->DestPage()->findChild<QComboBox*>("cbbDestTable");
        tables->setCurrentIndex(tables->findText("book"));
        // The update key and the SQL file shown, then back to the table.
        QWidget* dest = wizard->DestPage();
        auto* loadType = dest->findChild<QComboBox*>("cbbLoadType");
        auto* saveTo = dest->findChild<TRadioGroup*>("rgSaveTo");
        // Upsert with the first update key and Button 1 of the save-to group, pointing at a file
        // in the output folder, give the SQL-file variant of the target page.
        loadType->setCurrentIndex(loadType->findText("Upsert"));
        dest->findChild<QComboBox*>("cbbUpdateKey")->setCurrentIndex(0);
        saveTo->Button(1)->click();
        dest->findChild<TFileNameEdit*>("edtSqlFile")->SetText((out / "books.sql").string());
        ok &= Save(*dest, out, "one-file-target-upsert-sql.png");
        // Append and Button 0 are set back before finish, so the real run loads into the table
        // rather than the SQL file.
        loadType->setCurrentIndex(loadType->findText("Append"));
        saveTo->Button(0)->click();
        finish(*wizard, "one-file");
        std::string caption = wizard->Session().GetDescription();
        // Each CRLF becomes two spaces so the caption fits the title bar; "a\r\nb" becomes "a  b".
        for (std::size_t at; (at = caption.find("\r\n")) != std::string::npos;)
            caption.replace(at, 2, "  ");
        // The filter string puts a label and a pattern on either side of "|". The "rif" argument
        // pairs with the *.rif pattern.
        TSaveSessionDlg save("Save Session (" + caption + ")", (out / "books.rif").string(),
                             "1 To 1 Rdf Import Session (*.rif)|*.rif", "rif", false, dialogs);
        ok &= Save(save, out, "save-session.png", {});
    }
    {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora-shots-set";
        std::filesystem::create_directories(folder);
        // Each of a.ttl, b.ttl and c.ttl holds one subject with a name and a size, so the spo
        // table receives rows from three files.
        for (const char* name : {"a", "b", "c"})
            std::ofstream(folder / (std::string(name) + ".ttl"))
                << "@prefix ex: <http://example.org/> .\nex:" << name << " ex:name \"" << name
                << "\" ; ex:size \"1\" .\n";
        TConvertTypeOptions type;
        type.SetKindName("RdfSetToTable");
        auto wizard = NewConvertWizard(type, factory);
        wizard->Modeless = true;
        wizard->Run();
        auto& many = dynamic_cast<TNTo1Wizard&>(*wizard);
        // The folder is typed and previewed before the shot, so the page lists the files it found.
        many.FolderPage()->findChild<TFileNameEdit*>("edtDataFolder")->SetText(folder.string());
        many.FolderPage()->findChild<QPushButton*>("btnPreview")->click();
        ok &= Save(*many.FolderPage(), out, "folder-wizard-source.png");
        many.FolderPage()->NextButton()->click();
        ok &= Save(*many.FirstFilePage(), out, "folder-wizard-first-file.png");
        many.FirstFilePage()->NextButton()->click();
        auto* tables = wizard->DestPage()->findChild<QComboBox*>("cbbDestTable");
        // The folder wizard loads into the three-column spo table created at 440.
        tables->setCurrentIndex(tables->findText("spo"));
        finish(*wizard, "folder-wizard");
        std::filesystem::remove_all(folder);
    }
    connection.Execute("drop database " + database);
    return ok;
}

}  // namespace

// A dark desktop, as a user's system palette may be (Fusion draws with the
// palette it is given).
void UseDarkPalette() {
    // Fusion is used because it draws with the palette it is given; the palette set below would
    // not show the same way in every native style.
    QApplication::setStyle("Fusion");
    QPalette dark;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    // AlternateBase takes the window colour, so alternating grid rows differ from the darker Base
    // colour.
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(90, 160, 255));
    dark.setColor(QPalette::Highlight, QColor(50, 110, 190));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    // These three roles are set in the Disabled group only, greying out text on disabled controls;
    // the other roles apply to every group.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    QApplication::setPalette(dark);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The exit code is 2 for a usage error, 1 when any picture failed, and 0 otherwise.
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots FOLDER [dark]\n");
        return 2;
    }
    // The optional second argument must be exactly "dark"; anything else keeps the platform's
    // palette.
    if (argc > 2 && std::string(argv[2]) == "dark") UseDarkPalette();
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::string data = std::string(VELMORA_TEST_DATA) + "/ui/people.ttl";
    // One scripted dialog source is shared by every page and dialog below, so answers pushed for
    // one step are read in order by whatever asks next.
    test::TScriptedDialogs dialogs;
    bool ok = true;

    // The empty base page.
    {
        TWizardDlg page;
        // Step 2 in kOneFileSteps is "Target", so the bare page shows that step as current.
        page.SetSteps(kOneFileSteps, 2);
        ok &= Save(page, out, "wizard-page.png");
    }
    // The RDF file page: S-P-O, then Relational on a class.
    for (bool relational : {false, true}) {
        // A new fixture is built on each pass, so the relational shot does not inherit state from
        // the S-P-O one.
        test::RdfPage p;
        p.page.SetSteps(kOneFileSteps, 1);
        p.controller.SetFileName(data);
        if (relational) p.Modes()->Button(1)->click();
        ok &= Save(p.page, out, relational ? "rdf-file-relational.png" : "rdf-file-spo.png");
    }
    // The folder page after a preview, and right after a change (with its hint).
    {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora-shots";
        // The folder holds an empty a.ttl, a copy of the people data as b.ttl, and sub/c.ttl,
        // which is only reached when the recursive box is checked.
        std::filesystem::create_directories(folder / "sub");
        std::ofstream(folder / "a.ttl");  // empty: not the first file
        std::filesystem::copy_file(data, folder / "b.ttl",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(data, folder / "sub" / "c.ttl",
                                   std::filesystem::copy_options::overwrite_existing);
        test::FolderPage p;
        p.page.SetSteps(kFolderSteps, 0);
        p.page.HideBack();
        // Session options are loaded before the first picture, so the new page shows their values.
        p.controller.LoadSessionOptions();
        ok &= Save(p.page, out, "folder-new.png");
        p.Folder()->SetText(folder.string());
        p.Control<QCheckBox>("chkRecursive")->setChecked(true);
        p.Preview();
        ok &= Save(p.page, out, "folder-preview.png");
        // Changing the filter after the preview puts the page in the changed state shown with its
        // hint.
        p.Control<QComboBox>("cbbFilter")->setCurrentIndex(1);
        ok &= Save(p.page, out, "folder-changed.png");
        std::filesystem::remove_all(folder);
    }
    // The URL page: the proposed name, then a finished download when a server is given.
    {
        TOpenUrlDlg page(dialogs, "Rdf");
        page.SetSteps(kOneFileSteps, 0);
        page.HideBack();
        const char* server = std::getenv("VELMORA_TEST_HTTP_URL");
        // Without the variable, a local base URL is used only to show the proposed file name; no
        // download is attempted.
        std::string base = server ? server : "http://127.0.0.1:8080";
        // The query string is part of the URL whose proposed file name is shown.
        page.Controller().SetUrl(base + "/files/download/people.nt?x=1");
        ok &= Save(page, out, "url-proposed.png");
        if (server) {
            page.Controller().SetUrl(base + "/files/download/people.nt");
            page.Controller().SaveFile();
            // SaveFile downloads in the background; events are pumped until it ends, then
            // repainted once more.
            test::ProcessUntil([&] { return !page.Controller().IsDownloading(); });
            QApplication::processEvents();
            ok &= Save(page, out, "url-downloaded.png");
        }
    }
    // The order matters: SaveDialogs fills books, SaveMainWindow builds a view on it, and
    // SaveWizards drops and recreates the database.
    ok &= SaveDialogs(out, dialogs);
    ok &= SaveMainWindow(out, dialogs);
    ok &= SaveWizards(out, dialogs);
    return ok ? 0 : 1;
}
