// What the command line says to a person, run as a process: which stream,
// which exit code, the whole text.
#include "automation/UCommandLineHelp.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;

struct Output {
    int code;
    std::string out, err;
};

Output RunVelmora(const TempDir& tmp, const std::vector<std::string>& args) {
    std::string cmd = "XDG_CONFIG_HOME='" + tmp.File("config") + "' XDG_DOCUMENTS_DIR='" +
                      tmp.File("docs") + "' '" + VELMORA_BINARY + "'";
    // Each argument is wrapped in single quotes, so one holding spaces still reaches the program
    // as a single word.
    for (const auto& a : args) cmd += " '" + a + "'";
    // Both streams go to fixed files that each run overwrites, which lets one TempDir serve every
    // iteration of a loop. Standard input is /dev/null, so a read from it ends at once instead of
    // waiting on the terminal.
    cmd += " >'" + tmp.File("out.txt") + "' 2>'" + tmp.File("err.txt") + "' </dev/null";
    // The config and documents variables set above are prefixed to the command line, so they hold
    // only for this child process.
    int status = std::system(cmd.c_str());
    // If the process was ended by a signal, WIFEXITED is false and the code becomes -1, which
    // matches none of the expected codes 0, 2 or 3.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(tmp.File("out.txt")),
            ReadBytes(tmp.File("err.txt"))};
}

TEST(CommandLineHelp, HelpWordsPrintTheUsageOnStandardOutput) {
    TempDir tmp;
    // All three spellings must give the same result: exit 0, nothing on standard error, and
    // standard output exactly equal to UsageText().
    for (const char* word : {"--help", "-h", "help"}) {
        SCOPED_TRACE(word);
        Output o = RunVelmora(tmp, {word});
        EXPECT_EQ(o.code, 0);
        // This compares the whole text, not a prefix, so any extra or missing line in the output
        // fails.
        EXPECT_EQ(o.out, UsageText());
        EXPECT_EQ(o.err, "");
    }
    // The usage names every form a person needs and the exit codes.
    for (const char* line :
         {"  velmora session=FILE.rif [logfile=FILE.log] [logon]\n",
          "  velmora preview=FILE [mode=S-P-O|Relational] [class=CLASS] [rows=N]\n",
          "  logfile=FILE           the run's log; without it the log goes to "
          "standard error\n",
          "  3  a workspace, session or SQL file was missing or not valid\n"})
        EXPECT_NE(UsageText().find(line), std::string::npos) << line;
}

TEST(CommandLineHelp, VersionNamesTheProgramAndItsLibraries) {
    TempDir tmp;
    Output o = RunVelmora(tmp, {"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "");
    // regex_match must cover the whole output. The program line comes first, then one line per
    // library in this fixed order, each ending in a newline.
    EXPECT_TRUE(std::regex_match(
        o.out, std::regex("velmora \\d+\\.\\d+\\.\\d+\nSQLite 3\\.[0-9.]+\nMariaDB Connector/C "
                          "[0-9.]+\nlibxml2 [0-9.]+\nlibssh [0-9.]+\nlibcurl [0-9.]+\n\\{fmt\\} "
                          "\\d+\\.\\d+\\.\\d+\n")))
        << o.out;
}

TEST(CommandLineHelp, UnknownArgumentsAreRefusedByName) {
    TempDir tmp;
    struct Case {
        std::vector<std::string> args;
        std::string name;
    };
    // Each case pairs an argument list with the name the error must quote. In the last two cases
    // the message names the leading word, not the extra argument after it.
    for (const Case& c : std::vector<Case>{{{"foo=1"}, "foo"},
                                           {{"foo"}, "foo"},
                                           {{"session=x.rif", "logfle=x.log"}, "logfle"},
                                           {{"info", "extra=1"}, "info"},
                                           {{"--help", "session=x.rif"}, "--help"}}) {
        SCOPED_TRACE(c.name);
        Output o = RunVelmora(tmp, c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "velmora: unknown argument '" + c.name + "' (see velmora --help)\n");
    }
    // UnknownArgument returns an empty string when every key is known, whatever the letter case of
    // the keys.
    EXPECT_EQ(UnknownArgument({"SESSION=a.rif", "LogFile=b.log", "Mysql_Server=h"}), "")
        << "names ignore case";
}

// Without logfile= the log lines go to standard error; a session that is not
// there is said to be missing (exit 3), not only a logon that failed.
TEST(CommandLineHelp, MissingSessionWithoutALogFileIsSaidOnStandardError) {
    TempDir tmp;
    std::string missing = tmp.File("missing.rif");
    Output o = RunVelmora(tmp, {"session=" + missing});
    EXPECT_EQ(o.code, 3);
    EXPECT_EQ(o.out, "");
    // The log line starts with a bracketed timestamp that has milliseconds, then "[error]" and a
    // tab. Every regex special character in the temp path gets a backslash first ("$&" is the
    // match), so "missing.rif" becomes "missing\.rif" and the dot matches only a dot.
    EXPECT_TRUE(std::regex_match(
        o.err,
        std::regex("\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] \\[error\\]\t"
                   "session file: " +
                   std::regex_replace(missing, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                   " not exists.\n")))
        << o.err;
}

}  // namespace
}  // namespace velmora
