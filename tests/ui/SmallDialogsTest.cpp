// The small dialogs: the file viewer's colouring by extension, the database
// information text, the options dialog storing its choice, the convert type,
// the tab name, the SQL message and text viewers, and the HTML help they open.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/UAppSettings.h"
#include "log/UDebugHelper.h"
#include "log/ULog.h"
#include "support/TempDir.h"
#include "ui/database/UDBInfoDlg.h"
#include "ui/database/UFileViewerForm.h"
#include "ui/shell/UTabRenameDlg.h"
#include "ui/widgets/UHelp.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/widgets/USqlMessageForm.h"
#include "ui/widgets/UTextViewerForm.h"
#include "ui/wizard/ULoadOptionDlg.h"
#include "ui/wizard/USelectSourceFileTypeDlg.h"

namespace velmora {
namespace {

// Each case writes the same two lines to a file named for the case, loads it in a new viewer and
// checks the language name LoadFile returns. "b.JSON" maps to JavaScript, so the extension is
// matched without regard to case. ".txt" and a name with no extension both give an empty language.
TEST(FileViewer, ColouringFollowsTheLowerCasedExtensionAndNothingIsSaved) {
    test::TempDir tmp;
    struct Case {
        const char* name;
        const char* language;
    } cases[] = {
        {"a.xml", "XML"},   {"b.JSON", "JavaScript"}, {"c.sql", "SQL"}, {"d.ini", "Properties"},
        {"e.bat", "Batch"}, {"f.sh", "Bash"},         {"g.txt", ""},    {"noext", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new viewer for each case, so a lexer chosen for one file cannot carry over to the
        // next.
        std::string file = tmp.Write(c.name, "line one\nline two\n");
        TFileViewerForm viewer;
        EXPECT_EQ(viewer.LoadFile(file), c.language);
        EXPECT_EQ(viewer.windowTitle().toStdString(), file);
        EXPECT_EQ(viewer.Editor()->text(), "line one\nline two\n");
        EXPECT_TRUE(viewer.Editor()->isReadOnly());
        // The editor is read-only to the user, but setText still changes its text; accepting the
        // dialog after that must leave the file's bytes on disk exactly as written.
        viewer.Editor()->setText("changed");
        viewer.accept();
        EXPECT_EQ(test::ReadBytes(file), "line one\nline two\n");
    }
}

// InfoText takes the source text first and the target text second. Each non-empty text becomes a
// bracketed group with its "\r\n" line ends turned into "\n" and a blank line after it. An empty
// text adds no group.
TEST(DBInfo, AGroupPerConnectedDatabaseAndCopy) {
    const std::string target = "DB Type: Mysql\r\nVersion: 10.11.6-MariaDB";
    EXPECT_EQ(TDBInfoDlg::InfoText("", target),
              "[Target DB]\nDB Type: Mysql\nVersion: 10.11.6-MariaDB\n\n");
    // With both texts present, the source group comes before the target group.
    EXPECT_EQ(TDBInfoDlg::InfoText("DB Type: Mysql\r\nVersion: 8.0", target),
              "[Source DB]\nDB Type: Mysql\nVersion: 8.0\n\n[Target DB]\nDB Type: Mysql\nVersion: "
              "10.11.6-MariaDB\n\n");
    // With both texts empty, there is no group and the result is an empty string.
    EXPECT_EQ(TDBInfoDlg::InfoText("", ""), "");
    TDBInfoDlg dialog("", target);
    EXPECT_EQ(dialog.windowTitle(), "Database Information");
    // The Copy button puts on the clipboard the same text that InfoText builds from the dialog's
    // two arguments.
    dialog.findChild<QPushButton*>("btnCopy")->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), TDBInfoDlg::InfoText("", target));
}

TEST(LoadOption, TheCurrentSettingIsSelectedAndOkStoresTheChoice) {
    test::TempDir tmp;
    // The config home is moved into the temporary folder, so the saving and Load below use a
    // config.ini there.
    test::ScopedConfigHome home(tmp.Path().string());
    // The stored setting decides which combo entry the dialog selects when it opens.
    TDBImportSettings::DefaultFieldType = "text";
    {
        TLoadOptionDlg dialog({"varchar(255)", "text"});
        auto* box = dialog.findChild<QComboBox*>("cbbDefaultFieldType");
        EXPECT_EQ(dialog.windowTitle(), "Options");
        EXPECT_EQ(box->currentText(), "text");
        box->setCurrentIndex(0);
        // Cancel is clicked after index 0 has been chosen, and the setting must still hold the old
        // value.
        dialog.findChild<QPushButton*>("CancelBtn")->click();
        EXPECT_EQ(TDBImportSettings::DefaultFieldType, "text") << "Cancel stores nothing";
        // Index 0 is chosen again before OK, which must then store that entry and leave the dialog
        // Accepted.
        box->setCurrentIndex(0);
        dialog.findChild<QPushButton*>("OKBtn")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "varchar(255)");
    // The in-memory value is cleared so that Load has to read it back from the temporary
    // config.ini.
    TDBImportSettings::DefaultFieldType.clear();
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "varchar(255)") << "kept in config.ini";
    // With an empty setting that matches no entry, a new dialog starts at the first entry.
    TDBImportSettings::DefaultFieldType.clear();
    TLoadOptionDlg fresh({"varchar(255)", "text"});
    EXPECT_EQ(fresh.findChild<QComboBox*>("cbbDefaultFieldType")->currentIndex(), 0);
}

TEST(SmallDialogs, ConvertTypeTabNameAndTheViewers) {
    TSelectSourceFileTypeDlg type;
    EXPECT_EQ(type.windowTitle(), "Select Convert Type");
    EXPECT_EQ(type.SourceType(), "File");
    // Clicking button 1 of the From group switches the source type from the default "File" to
    // "Url".
    type.FromGroup()->Button(1)->click();
    EXPECT_EQ(type.SourceType(), "Url");

    TTabRenameDlg rename(" Query");
    EXPECT_EQ(rename.windowTitle(), "Rename Tab Name");
    auto* edit = rename.findChild<QLineEdit*>("edtNewName");
    // A name made only of spaces gives nullopt rather than an empty string.
    edit->setText("   ");
    EXPECT_EQ(rename.NewName(), std::nullopt) << "a blank name renames nothing";
    edit->setText("Books");
    EXPECT_EQ(rename.NewName(), std::optional<std::string>("Books"));

    TSqlMessageForm message;
    // The SQL is kept byte for byte, including its "\r\n" line ends.
    message.SetMessage("Table created.", "create table `t` (\r\n`a` int\r\n)\r\n");
    EXPECT_EQ(message.windowTitle(), "Sql Message");
    EXPECT_EQ(message.Message(), "Table created.");
    EXPECT_EQ(message.Sql(), "create table `t` (\r\n`a` int\r\n)\r\n");

    TTextViewerForm text;
    text.SetText("a\nb");
    EXPECT_EQ(text.windowTitle(), "Text");
    EXPECT_EQ(text.Text(), "a\nb");
    EXPECT_TRUE(text.Memo()->isReadOnly());

    // A line logged after Initialize must appear in the text of a log viewer built afterwards.
    TDebugHelper::Initialize();
    TLog::Global().Debug("a line for the log viewer");
    TLogViewerForm log;
    EXPECT_EQ(log.windowTitle(), "Log");
    EXPECT_NE(log.Text().find("a line for the log viewer"), std::string::npos);
}

// LogonHelpPage maps a database type name to a page under logon/.
TEST(Help, TheManualIsFoundNextToTheProgramWithTheLogonPage) {
    EXPECT_EQ(LogonHelpPage("MySQL"), "logon/mysql_logon.html");
    EXPECT_EQ(LogonHelpPage("SQL Server"), "logon/mssql_logon.html");
    std::string folder = HelpFolder(VELMORA_BUILD_DIR);
    ASSERT_FALSE(folder.empty()) << "the build makes help/ next to the executable";
    for (const char* page : {"logon/mysql_logon.html", "contents.html", "import-file.html",
                             "import-folder.html", "sql-window.html", "database-browser.html",
                             "sessions.html", "settings.html", "index.html"}) {
        std::string url = HelpPageUrl(page, VELMORA_BUILD_DIR);
        EXPECT_EQ(url, "file://" + folder + page);
    }
    EXPECT_EQ(HelpPageUrl("no-such-page.html", VELMORA_BUILD_DIR), "");

    // Installed: share/doc/velmora/html beside bin/.
    test::TempDir tmp;
    // The installed layout puts index.html under share/doc/velmora/html. HelpFolder called on the
    // sibling bin/ returns that folder with "/" appended, and a path with no help near it gives
    // "".
    tmp.Write("share/doc/velmora/html/index.html", "<html></html>");
    std::filesystem::create_directories(tmp.Path() / "bin");
    EXPECT_EQ(HelpFolder((tmp.Path() / "bin").string()),
              (tmp.Path() / "share/doc/velmora/html").string() + "/");
    EXPECT_EQ(HelpFolder(tmp.File("nowhere")), "");
}

}  // namespace
}  // namespace velmora
