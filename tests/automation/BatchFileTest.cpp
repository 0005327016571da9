/*
 * Tests how a session is turned into a shell script, how the logon is stored in the session
 * instead of in the script, and how cron entries are managed. TLogonBatchFileCreator fills a
 * TLogonBatchOptions from a session path. Validate must pass before CreateBatchFile writes the
 * script, and CreateBatchFile also writes the logon into the session's [TargetDB]. TCronSchedule
 * reads and rewrites the crontab through FakeCrontab. Only the lines it marks as its own are
 * listed, replaced or removed, and nothing is written when the read fails or a schedule is
 * invalid.
 */
#include "automation/UBatchFileCreator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/UIniFile.h"
#include "mysql/connect/UCryptUtil.h"
#include "mysql/connect/UDBLogonOption.h"
#include "support/FakeCrontab.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::ScopedConfigHome;
using test::TempDir;

TEST(ShellScript, LogonGoesToTheSessionAndNeverIntoTheScript) {
    TempDir tmp;
    // The config home is the temp folder for as long as `home` lives.
    ScopedConfigHome home(tmp.Path().string());
    TMysqlDBLogonOption logon;
    logon.Server = "db1";
    logon.Port = "3306";
    logon.Username = "loader";
    // The password contains a quote and a space, to test quoting and to prove that it never
    // reaches the script text.
    logon.Password = "pa'ss word";
    logon.Database = "shop";
    logon.SavePassword = true;
    TLogonBatchFileCreator creator;
    creator.SetLogonOptions(nullptr, &logon);
    // The folder name holds a quote and a space. OptionsFor derives the log and script paths by
    // swapping the extension: books.rif gives books.log and books.sh.
    std::string session = tmp.Write("it's jobs/books.rif", "[Load]\nConvertType=RdfToTable\n");
    TLogonBatchOptions options = creator.OptionsFor(session);
    EXPECT_EQ(options.LogFile, tmp.File("it's jobs/books.log"));
    EXPECT_EQ(options.BatchFile, tmp.File("it's jobs/books.sh"));
    options.Executable = "/opt/velmora/bin/velmora";
    ASSERT_TRUE(options.Validate()) << options.ErrorText;
    options.CreateBatchFile();

    std::string script = ReadBytes(options.BatchFile);
    // Each argument is single-quoted, and an embedded quote is written as '\'' (close the quote,
    // an escaped quote, reopen). There are two spaces after the executable.
    EXPECT_EQ(script, "#!/bin/sh\n'/opt/velmora/bin/velmora'  session='" +
                          tmp.File("it'\\''s jobs/books.rif") + "' logfile='" +
                          tmp.File("it'\\''s jobs/books.log") + "'\n");
    EXPECT_EQ(script.find("pa'ss"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(options.BatchFile.c_str(), &st), 0);
    // The script must be executable by its owner so that cron or a shell can run it directly.
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    TIniFile ini(session);
    EXPECT_EQ(ini.ReadString("Load", "ConvertType", ""), "RdfToTable") << "the session stays";
    // The session keeps its [Load] keys and gains [TargetDB], with the password in EncryptPassword
    // form and not as plain text.
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("pa'ss word"));
    EXPECT_EQ(ini.ReadString("TargetDB", "Server", ""), "db1");
    ASSERT_EQ(::stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a session holding a password is the owner's alone";

    // Without a saved password the script's run takes it from an option file.
    logon.SavePassword = false;
    // Without SavePassword, the option file goes into the script as mysql_defaults_file=. The
    // session's Password is then empty (not the "?" default), so the key stays present with no
    // value.
    options.DefaultsFile = tmp.File("my client.cnf");
    options.CreateBatchFile();
    EXPECT_EQ(ReadBytes(options.BatchFile),
              "#!/bin/sh\n'/opt/velmora/bin/velmora'  session='" +
                  tmp.File("it'\\''s jobs/books.rif") + "' logfile='" +
                  tmp.File("it'\\''s jobs/books.log") + "' mysql_defaults_file='" +
                  tmp.File("my client.cnf") + "'\n");
    EXPECT_EQ(TIniFile(session).ReadString("TargetDB", "Password", "?"), "");
}

// Validate stops at the first missing item and puts only that item's message in ErrorText. The
// checks come in this order: Username, session file, log file, batch file.
TEST(ShellScript, ValidationMessagesInOrder) {
    TMysqlDBLogonOption logon;
    TLogonBatchOptions options;
    options.TargetLogonOption = &logon;
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorText, "Please enter Username.");
    logon.Username = "u";
    logon.Password = "p";
    logon.Server = "s";
    logon.Port = "1";
    // The password, server and port are filled together so that the next failure is the first file
    // check.
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorText, "Please enter sessoin file name.");
    options.SessionFile = "a.rif";
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorText, "Please enter log file name.");
    options.LogFile = "a.log";
    EXPECT_FALSE(options.Validate());
    EXPECT_EQ(options.ErrorText, "Please enter batch file name.");
}

// Members are initialized in declaration order. tmp must exist before crontab is built on it, and
// store is read from crontab, so reordering these fields would break the fixture.
class CronTest : public ::testing::Test {
protected:
    TempDir tmp;
    test::FakeCrontab crontab{tmp};
    std::string store = crontab.Store();
};

TEST_F(CronTest, OnlyOurOwnEntriesAreListedReplacedAndRemoved) {
    // A user with no crontab yet lists as empty rather than throwing.
    EXPECT_TRUE(TCronSchedule::List().empty()) << "no crontab yet is an empty one";
    tmp.Write("crontab.txt", "MAILTO=me\n0 * * * * /usr/bin/backup\n");
    TCronSchedule::Add("30 2 * * *", "/jobs/books.sh");
    TCronSchedule::Add("0 4 * * 1", "/jobs/it's.sh");
    // Adding books.sh a second time replaces its entry and moves it to the end. The list therefore
    // has two entries, and the foreign MAILTO and backup lines are never listed.
    TCronSchedule::Add("45 3 * * *", "/jobs/books.sh");
    auto entries = TCronSchedule::List();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Script, "/jobs/it's.sh");
    EXPECT_EQ(entries[1].Schedule, "45 3 * * *");
    EXPECT_EQ(entries[1].Script, "/jobs/books.sh");
    // Remove returns true only when it dropped an entry; the second call finds none.
    EXPECT_TRUE(TCronSchedule::Remove("/jobs/books.sh"));
    EXPECT_FALSE(TCronSchedule::Remove("/jobs/books.sh"));
    // Each entry is a "# velmora-task:" marker line followed by the schedule and the single-quoted
    // script. The foreign lines stay first and unchanged.
    EXPECT_EQ(ReadBytes(store),
              "MAILTO=me\n0 * * * * /usr/bin/backup\n# velmora-task: /jobs/it's.sh\n"
              "0 4 * * 1 '/jobs/it'\\''s.sh'\n");
    EXPECT_THROW(TCronSchedule::Add("every day", "/jobs/x.sh"), std::runtime_error);
}

TEST(CronSchedule, TheFiveFieldsAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        const char* schedule;
        // An empty problem means the schedule is valid. Names such as mon-fri and jan,Jul are
        // accepted, and weekday runs from 0 to 7. A descending range, a step of 0, a trailing
        // comma and any field count other than five are rejected, so a command cannot be slipped
        // in as a sixth field.
        const char* problem;  // empty: valid
    } cases[] = {
        {"30 2 * * *", ""},
        {"*/15 * * * *", ""},
        {"0 6 * * mon-fri", ""},
        {"0 0 1,15 jan,Jul 0", ""},
        {"59 23 31 12 7", ""},
        {"60 * * * *", "The minute field \"60\" is not valid (0 to 59, *, a-b, */n or a,b)."},
        {"0 24 * * *", "The hour field \"24\" is not valid (0 to 23, *, a-b, */n or a,b)."},
        {"0 0 0 * *", "The day of month field \"0\" is not valid (1 to 31, *, a-b, */n or a,b)."},
        {"0 0 * 13 *", "The month field \"13\" is not valid (1 to 12, *, a-b, */n or a,b)."},
        {"0 0 * * 5-1", "The day of week field \"5-1\" is not valid (0 to 7, *, a-b, */n or a,b)."},
        {"*/0 * * * *", "The minute field \"*/0\" is not valid (0 to 59, *, a-b, */n or a,b)."},
        {"1, * * * *", "The minute field \"1,\" is not valid (0 to 59, *, a-b, */n or a,b)."},
        {"0 2 * *", "A schedule has five fields (minute hour day month weekday): \"0 2 * *\""},
        {"0 2 * * * /bin/rm",
         "A schedule has five fields (minute hour day month weekday): \"0 2 * * * /bin/rm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        EXPECT_EQ(TCronSchedule::CheckSchedule(c.schedule), c.problem);
    }
}

TEST_F(CronTest, AScheduleWithALineBreakStaysOneLine) {
    // A line break in the schedule counts as a field separator, and the written line uses single
    // spaces.
    TCronSchedule::Add("0 2\n* * *", "/jobs/a.sh");
    EXPECT_EQ(ReadBytes(store), "# velmora-task: /jobs/a.sh\n0 2 * * * '/jobs/a.sh'\n");
}

TEST_F(CronTest, ACrontabThatCannotBeReadIsNeverWrittenOver) {
    crontab.SetText("MAILTO=me\n0 * * * * /usr/bin/backup\n");
    // Reading now fails with the crontab tool's own message. List, Add and Remove all throw, and
    // the stored text stays as it was.
    crontab.Refuse();
    try {
        TCronSchedule::List();
        ADD_FAILURE() << "an unreadable crontab was listed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not read the crontab: crontab: permission denied");
    }
    EXPECT_THROW(TCronSchedule::Add("30 2 * * *", "/jobs/books.sh"), std::runtime_error);
    EXPECT_THROW(TCronSchedule::Remove("/jobs/books.sh"), std::runtime_error);
    EXPECT_EQ(ReadBytes(store), "MAILTO=me\n0 * * * * /usr/bin/backup\n");
}

}  // namespace
}  // namespace velmora
