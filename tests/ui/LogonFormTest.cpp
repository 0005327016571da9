// The logon dialog against the real MariaDB and sshd of scripts/test-services.sh:
// first use, what Connect reads and says, the database it picks, the Database
// box's listing, the SSH checks and the tunnel, and the logon object showing
// the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

#include "mysql/MysqlTestLogon.h"
#include "mysql/read/UDBDictionary.h"
#include "support/TempDir.h"
#include "ui/UiTestSupport.h"
#include "ui/database/UMysqlLogonForm.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"
#include "ui_UMysqlLogonForm.h"

namespace velmora {
namespace {

using test::TScriptedDialogs;

class LogonForm : public ::testing::Test {
protected:
    // Server details come from the environment; without them server.ok stays false and the tests
    // that need the server skip.
    LogonForm() { server = test::TestServer::FromEnvironment(); }

    // A form wired as the logon object wires it, shown for one logon.
    void Open() {
        // Each Open builds a new form and drops the previous one, so cases within one test start
        // from the dialog's defaults but share the same logon and its options.
        form = std::make_unique<TMysqlLogonForm>();
        form->SetDialogs(dialogs);
        form->SetLogon(logon.Tunnel(), logon.LogonOption());
        form->SetConnection(&logon.Connection());
        form->SetFormUseMode(TFormUseMode::fumSingleLogon);
        form->show();
    }
    Ui::MysqlLogonForm& F() { return form->Form(); }
    // The test server's address and account typed in.
    void TypeServer(const std::string& database, const std::string& password = "") {
        F().edServer->setText(QString::fromStdString(server.host));
        F().edPort->setText(QString::number(server.port));
        F().edUsername->setText(QString::fromStdString(server.user));
        F().edPassword->setText(
            QString::fromStdString(password.empty() ? server.password : password));
        F().cbbDatabase->setEditText(QString::fromStdString(database));
    }
    std::string Database() {
        // Asks the connected session which database is current, or gives an empty string if the
        // query yields no value.
        return logon.Connection().QueryValue("select database()").value_or("");
    }
    // The status label's text colour, which tells connected and failed logons apart.
    QColor StatusColor() { return F().lblConnect->palette().color(QPalette::WindowText); }

    test::TestServer server;
    test::TempDir tmp;
    // Points the configuration home at a temporary directory, so saved logons and known hosts
    // start empty in every test.
    test::ScopedConfigHome home{tmp.Path().string()};
    TScriptedDialogs dialogs;
    TDBLogon logon;
    std::unique_ptr<TMysqlLogonForm> form;
};

// Skips the test with a reason when the environment names no test server.
#define REQUIRE_SERVER() \
    if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh"

TEST_F(LogonForm, FirstUseShowsTheDefaults) {
    Open();
    EXPECT_EQ(form->windowTitle(), "Logon - Velmora");
    EXPECT_EQ(form->Status(), "Not Connected.");
    EXPECT_EQ(F().btnConnect->text(), "Connect");
    EXPECT_TRUE(F().btnConnect->isDefault());
    EXPECT_EQ(F().cbbRecentDatabases->count(), 0);
    EXPECT_EQ(F().edUsername->text(), "root");
    EXPECT_EQ(F().edPassword->text(), "");
    EXPECT_EQ(F().edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(F().edServer->text(), "localhost");
    EXPECT_EQ(F().edPort->text(), "3306");
    EXPECT_EQ(F().cbbDatabase->currentText(), "");
    EXPECT_TRUE(F().chkUseUnicode->isChecked());
    EXPECT_FALSE(F().chkSavePassword->isChecked());
    EXPECT_FALSE(F().chkUseSSH->isChecked());
    EXPECT_EQ(F().seSSHPort->value(), 22);
    EXPECT_EQ(F().seSSHPort->maximum(), 65535);
    EXPECT_EQ(F().edSSHPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(F().pgc1->currentWidget(), F().tsMysql);
    EXPECT_EQ(form->size(), QSize(394, 373));
    // All four SSH fields start disabled, and the SSH box turns them on.
    for (QWidget* w :
         {static_cast<QWidget*>(F().edSSHHost), static_cast<QWidget*>(F().seSSHPort),
          static_cast<QWidget*>(F().edSSHUserName), static_cast<QWidget*>(F().edSSHPassword)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    F().chkUseSSH->click();
    EXPECT_TRUE(F().edSSHHost->isEnabled());
    EXPECT_TRUE(F().edSSHPassword->isEnabled());

    std::vector<std::string> opened;
    // Help goes through OpenHelp, replaced here so the requested page is recorded rather than
    // opened.
    form->OpenHelp = [&](const std::string& page) { opened.push_back(page); };
    F().btnHelp->click();
    EXPECT_EQ(opened, std::vector<std::string>{"logon/mysql_logon.html"});
}

// Deleting lblConnect takes it off the form; setting the use mode is where the form looks the
// label up, and the error names both the label and the form's object name.
TEST_F(LogonForm, AFormWithoutTheStatusLabelIsRefusedByName) {
    TMysqlLogonForm broken;
    broken.setObjectName("MysqlLogonForm");
    delete broken.Form().lblConnect;
    broken.SetLogon(logon.Tunnel(), logon.LogonOption());
    EXPECT_EQ(test::ErrorOf([&] { broken.SetFormUseMode(TFormUseMode::fumSingleLogon); }),
              "Can not find 'lblConnect' in 'MysqlLogonForm'");
}

TEST_F(LogonForm, ConnectDropsTrailingBlanksRemembersTheLogonAndCloses) {
    REQUIRE_SERVER();
    auto admin = test::ConnectTo(server);
    admin->Connection().Execute("create database if not exists velmora_ui_logon");
    Open();
    // The password gets three trailing blanks, and the stored logon keeps it without them.
    TypeServer("velmora_ui_logon", server.password + "   ");
    F().edSSHHost->clear();  // SSH off: empty SSH fields are fine
    F().btnConnect->click();
    EXPECT_EQ(dialogs.Errors, std::vector<std::string>{});
    ASSERT_TRUE(logon.IsConnected());
    EXPECT_EQ(form->Status(), "Connected.");
    // Green status text after connecting; a failed logon shows red instead.
    EXPECT_EQ(StatusColor(), QColor(0, 128, 0));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(logon.LogonOption().Password, server.password);
    EXPECT_EQ(Database(), "velmora_ui_logon");
    EXPECT_EQ(logon.Connection().QueryValue("select @@character_set_client").value_or(""),
              "utf8mb4");

    // A recent entry reads user@host:port:database, for example
    // root@localhost:3306:velmora_ui_logon, and the same string is also the last entry.
    std::string title =
        server.user + "@" + server.host + ":" + std::to_string(server.port) + ":velmora_ui_logon";
    EXPECT_EQ(logon.LogonOption().GetRecentEntries(), std::vector<std::string>{title});
    EXPECT_EQ(logon.LogonOption().ReadLastEntry(), title);
}

TEST_F(LogonForm, RecentLogonsAreListedAndTheLastUsedIsShown) {
    REQUIRE_SERVER();
    auto admin = test::ConnectTo(server);
    for (const char* db : {"velmora_ui_recent_a", "velmora_ui_recent_b"}) {
        admin->Connection().Execute(std::string("create database if not exists ") + db);
        Open();
        TypeServer(db);
        // Only the _a logon saves its password, which matters when that entry is picked again.
        F().chkSavePassword->setChecked(std::string(db).back() == 'a');
        F().btnConnect->click();
        ASSERT_TRUE(logon.IsConnected()) << db;
        // Logging off lets the next Open connect afresh under the same logon.
        logon.Logoff();
    }
    // A new logon and form read the saved entries from the shared configuration home; the last
    // used, _b, is selected and its fields are filled in.
    TDBLogon later;
    TMysqlLogonForm again;
    again.SetDialogs(dialogs);
    again.SetLogon(later.Tunnel(), later.LogonOption());
    again.SetConnection(&later.Connection());
    auto& f = again.Form();
    ASSERT_EQ(f.cbbRecentDatabases->count(), 2);
    EXPECT_TRUE(f.cbbRecentDatabases->currentText().endsWith(":velmora_ui_recent_b"));
    EXPECT_EQ(f.cbbDatabase->currentText(), "velmora_ui_recent_b");
    EXPECT_EQ(f.edServer->text().toStdString(), server.host);
    EXPECT_EQ(f.edPassword->text(), "") << "saved without its password";

    int a = f.cbbRecentDatabases->findText(
        QString::fromStdString(server.user + "@" + server.host + ":" + std::to_string(server.port) +
                               ":velmora_ui_recent_a"));
    ASSERT_GE(a, 0);
    f.cbbRecentDatabases->setCurrentIndex(a);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted here to make the form recall that entry.
    emit f.cbbRecentDatabases->activated(a);
    EXPECT_EQ(f.cbbDatabase->currentText(), "velmora_ui_recent_a");
    EXPECT_EQ(f.edPassword->text().toStdString(), server.password);
    EXPECT_TRUE(f.chkSavePassword->isChecked());
}

TEST_F(LogonForm, WithoutADatabaseTheFirstUserDatabaseIsPickedAndShown) {
    REQUIRE_SERVER();
    auto admin = test::ConnectTo(server);
    // Named to come first: databases that tests running beside this one make
    // and drop would otherwise come and go before it.
    admin->Connection().Execute("create database if not exists 0velmora_ui_pick");
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(&admin->Connection());
    std::string expected;
    // The expected database is the first schema, in the order GetSchemas returns them, that
    // IsSystemDatabase does not flag.
    for (const std::string& s : dictionary.GetSchemas())
        if (!TMysqlLogonForm::IsSystemDatabase(s) && expected.empty()) expected = s;
    ASSERT_FALSE(expected.empty());

    Open();
    TypeServer("");
    F().btnConnect->click();
    ASSERT_TRUE(logon.IsConnected()) << (dialogs.Errors.empty() ? "" : dialogs.Errors[0]);
    EXPECT_EQ(Database(), expected);
    EXPECT_EQ(F().cbbDatabase->currentText().toStdString(), expected);
    // Dropped at the end, so later runs and tests beside this one don't find it.
    admin->Connection().Execute("drop database 0velmora_ui_pick");
}

// An account created without grants sees only system databases, and then the first listed,
// information_schema, is used.
TEST_F(LogonForm, AnAccountThatSeesOnlySystemDatabasesGetsTheFirstListed) {
    REQUIRE_SERVER();
    auto admin = test::ConnectTo(server);
    admin->Connection().Execute(
        "create user if not exists 'velmora_ui_nodb'@'%' identified by 'nodb-pass'");
    Open();
    TypeServer("", "nodb-pass");
    F().edUsername->setText("velmora_ui_nodb");
    F().btnConnect->click();
    ASSERT_TRUE(logon.IsConnected()) << (dialogs.Errors.empty() ? "" : dialogs.Errors[0]);
    EXPECT_EQ(Database(), "information_schema");
    EXPECT_EQ(F().cbbDatabase->currentText(), "information_schema");
}

TEST_F(LogonForm, DroppingTheDatabaseBoxListsOncePerText) {
    REQUIRE_SERVER();
    auto admin = test::ConnectTo(server);
    admin->Connection().Execute("create database if not exists velmora_ui_list");
    // Dropped first, so the later database is absent at the first listing.
    admin->Connection().Execute("drop database if exists velmora_ui_list_later");
    Open();
    TypeServer("velmora_ui_list");
    auto items = [&] {
        std::vector<std::string> list;
        for (int i = 0; i < F().cbbDatabase->count(); ++i)
            list.push_back(F().cbbDatabase->itemText(i).toStdString());
        return list;
    };
    auto has = [&](const char* name) {
        auto list = items();
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // Opening the popup lists the databases with the typed credentials; the listing's connection
    // is closed again, so the logon stays disconnected.
    F().cbbDatabase->showPopup();
    F().cbbDatabase->hidePopup();
    EXPECT_TRUE(has("velmora_ui_list"));
    EXPECT_EQ(F().cbbDatabase->currentText(), "velmora_ui_list");
    EXPECT_FALSE(logon.IsConnected()) << "the listing's connection is closed again";

    // Created after the first listing: with the text unchanged the list is not refreshed, so the
    // new name stays absent.
    admin->Connection().Execute("create database velmora_ui_list_later");
    F().cbbDatabase->showPopup();
    F().cbbDatabase->hidePopup();
    EXPECT_FALSE(has("velmora_ui_list_later")) << "the same text is not listed again";

    // A different text triggers a new listing that now includes it, and the typed text itself is
    // kept.
    F().cbbDatabase->setEditText("mysql");
    F().cbbDatabase->showPopup();
    F().cbbDatabase->hidePopup();
    EXPECT_TRUE(has("velmora_ui_list_later"));
    EXPECT_EQ(F().cbbDatabase->currentText(), "mysql");
    admin->Connection().Execute("drop database velmora_ui_list_later");

    // With a wrong password the listing fails, the server's error is shown exactly once, and the
    // earlier items remain.
    F().edPassword->setText("wrong");
    F().cbbDatabase->setEditText("other");
    auto before = items();
    F().cbbDatabase->showPopup();
    F().cbbDatabase->hidePopup();
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_EQ(dialogs.Errors[0].rfind("Access denied for user", 0), 0u) << dialogs.Errors[0];
    EXPECT_EQ(items(), before) << "a failed listing keeps the list";
}

TEST_F(LogonForm, TheThreeSshChecksBringTheSshPageToFront) {
    struct Case {
        const char* host;
        const char* user;
        const char* password;
        const char* message;
        // A pointer to the form member that should get focus, so each case names its own edit.
        QLineEdit* Ui::MysqlLogonForm::*focus;
    } cases[] = {
        {"", "u", "p", "Please input SSH Host Address.", &Ui::MysqlLogonForm::edSSHHost},
        {"h", " ", "p", "Please input SSH Username.", &Ui::MysqlLogonForm::edSSHUserName},
        {"h", "u", "", "Please input SSH Password.", &Ui::MysqlLogonForm::edSSHPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.Messages.clear();
        Open();
        // Making the form active lets QApplication::focusWidget report the edit that the failing
        // check focused.
        QApplication::setActiveWindow(form.get());
        // Turns SSH on, which is when these checks run; in the second case a user name of one
        // blank counts as missing.
        F().chkUseSSH->click();
        F().edSSHHost->setText(c.host);
        F().edSSHUserName->setText(c.user);
        F().edSSHPassword->setText(c.password);
        F().btnConnect->click();
        // Each case fails exactly one check, and only its message appears.
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(F().pgc1->currentWidget(), F().tsSSH);
        EXPECT_EQ(QApplication::focusWidget(), F().*c.focus);
        EXPECT_EQ(form->Status(), "Not Connected.") << "no connect was tried";
        EXPECT_FALSE(logon.IsConnected());
    }
}

TEST_F(LogonForm, AWrongPasswordSaysCannotConnectInRedAndStaysOpen) {
    REQUIRE_SERVER();
    Open();
    TypeServer("", "wrong-password");
    F().btnConnect->click();
    EXPECT_FALSE(logon.IsConnected());
    EXPECT_EQ(form->Status(), "Cannot Connect.");
    EXPECT_EQ(StatusColor(), QColor(255, 0, 0));
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_EQ(dialogs.Errors[0].rfind("Access denied for user '" + server.user + "'", 0), 0u)
        << dialogs.Errors[0];
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);
    // A failed connect adds no recent entry.
    EXPECT_TRUE(logon.LogonOption().GetRecentEntries().empty());
}

class LogonFormTunnel : public LogonForm {
protected:
    void SetUp() override {
        // Skips before anything else, so no tunnel test runs without both servers.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        ssh = test::SshServer::FromEnvironment();
        if (!ssh.ok) GTEST_SKIP() << "no test sshd (needs root): run through scripts/test.sh";
        // The database is made over a direct connection that is dropped at once, so the tunnel is
        // the only way the form reaches it.
        test::ConnectTo(server)->Connection().Execute(
            "create database if not exists velmora_ui_tunnel");
    }
    void TypeTunnel() {
        TypeServer("velmora_ui_tunnel");
        // .invalid is a reserved domain that never resolves, so a successful connect shows the
        // typed server address is not used directly.
        F().edServer->setText("db.invalid");  // the tunnel goes to the SSH host itself
        F().chkUseSSH->click();
        F().edSSHHost->setText(QString::fromStdString(ssh.host));
        F().seSSHPort->setValue(ssh.port);
        F().edSSHUserName->setText(QString::fromStdString(ssh.user));
        F().edSSHPassword->setText(QString::fromStdString(ssh.password));
    }
    // Known hosts are kept under the configuration home, in Velmora/known_hosts.
    std::string KnownHosts() {
        return test::ReadBytes((tmp.Path() / "Velmora" / "known_hosts").string());
    }
    test::SshServer ssh;
};

TEST_F(LogonFormTunnel, AnUnknownKeyIsAskedInTheWindowAndRemembered) {
    Open();
    TypeTunnel();
    // One scripted answer: yes to the question about the unknown host key.
    dialogs.Answers = {true};
    F().btnConnect->click();
    ASSERT_TRUE(logon.IsConnected()) << (dialogs.Errors.empty() ? "" : dialogs.Errors[0]);
    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].rfind("The authenticity of server can not be verified.\r\n"
                                         "Fingerprint for the key received from server: ",
                                         0),
              0u)
        << dialogs.Questions[0];
    EXPECT_NE(dialogs.Questions[0].find("Are you sure you want to continue connecting?"),
              std::string::npos);
    // The database connection goes to the local end of the tunnel.
    EXPECT_EQ(logon.Connection().Server, "127.0.0.1");
    EXPECT_EQ(Database(), "velmora_ui_tunnel");
    EXPECT_NE(KnownHosts().find(ssh.host), std::string::npos);
    // A tunnelled entry starts with SSH and carries the SSH host in place of the database server.
    EXPECT_EQ(logon.LogonOption().GetRecentEntries(),
              std::vector<std::string>{"SSH " + server.user + "@" + ssh.host + ":" +
                                       std::to_string(server.port) + ":velmora_ui_tunnel"});

    logon.Logoff();
    Open();
    TypeTunnel();
    // TypeTunnel's click already turned SSH on in the new form, and setChecked(true) leaves it on
    // rather than toggling it off.
    F().chkUseSSH->setChecked(true);
    F().btnConnect->click();
    EXPECT_TRUE(logon.IsConnected());
    // The key stored by the first logon is found in known_hosts, so no second question is asked.
    EXPECT_EQ(dialogs.Questions.size(), 1u) << "a known key is not asked about again";
}

TEST_F(LogonFormTunnel, ARefusedKeyConnectsNothingAndIsNotStored) {
    Open();
    TypeTunnel();
    // One scripted answer: no, which refuses the key.
    dialogs.Answers = {false};
    F().btnConnect->click();
    EXPECT_FALSE(logon.IsConnected());
    // Refusing the key also leaves no tunnel open.
    EXPECT_FALSE(logon.Tunnel().IsOpen());
    EXPECT_EQ(form->Status(), "Cannot Connect.");
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_EQ(dialogs.Errors[0], "The host key of " + ssh.host + " was refused.");
    // A refused key is not written to known_hosts.
    EXPECT_EQ(KnownHosts().find(ssh.host), std::string::npos);
}

TEST_F(LogonForm, TheLogonObjectShowsTheDialogTheWindowGivesIt) {
    REQUIRE_SERVER();
    // Without MakeDialog the logon has no dialog to show and throws logic_error.
    EXPECT_THROW(logon.LogonByDialog(), std::logic_error) << "no window, no dialog";
    logon.MakeDialog = [] { return std::make_unique<TMysqlLogonForm>(); };
    auto answer = [&](bool connect) {
        // LogonByDialog blocks in the modal dialog's event loop, so the answer is queued with a
        // zero timer and runs once the dialog is showing.
        QTimer::singleShot(0, [&, connect] {
            auto* shown = qobject_cast<TMysqlLogonForm*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            shown->SetDialogs(dialogs);
            // Rejecting closes the dialog without connecting, so LogonByDialog returns false.
            if (!connect) return shown->reject();
            auto& f = shown->Form();
            f.edServer->setText(QString::fromStdString(server.host));
            f.edPort->setText(QString::number(server.port));
            f.edPassword->setText(QString::fromStdString(server.password));
            f.cbbDatabase->setEditText("mysql");
            f.btnConnect->click();
            // A logon that failed keeps the dialog open: the test fails, not hangs.
            if (shown->isVisible()) shown->reject();
        });
    };
    // The answers run in order: the first call is refused, and the second connects to the mysql
    // database.
    answer(false);
    EXPECT_FALSE(logon.LogonByDialog()) << "closed without connecting";
    answer(true);
    EXPECT_TRUE(logon.LogonByDialog());
    EXPECT_EQ(Database(), "mysql");
    EXPECT_EQ(dialogs.Errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora
