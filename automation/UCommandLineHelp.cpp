/*
 * Builds the texts the command line shows a person and screens the arguments before a run.
 * AnswerHelpWords is the entry point: a lone help or version word prints UsageText or VersionText
 * to out and yields 0. Otherwise UnknownArgument checks each name against the fixed kKnownNames
 * list, ignoring case, and accepts the bare word "info" only when it stands alone. The first
 * argument that fails is reported on err with exit code 2. When every argument is known, nothing
 * is printed and no code is returned, so the caller goes on with the run.
 */
#include "UCommandLineHelp.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <libssh/libssh.h>
#include <libxml/xmlversion.h>
#include <mysql.h>
#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <ostream>

namespace velmora {

namespace {

// Every name an argument may have (names ignore case). The logon names come
// with and without their "mysql_" prefix.
constexpr std::array<const char*, 38> kKnownNames = {
    "session",        "workspace",    "logfile",        "source_sql",
    "dest_sql",       "sql",          "mysql_server",   "server",
    "mysql_port",     "port",         "mysql_database", "database",
    "mysql_username", "username",     "mysql_password", "password",
    "mysql_unicode",  "unicode",      "writers",        "mysql_defaults_file",
    "defaults_file",  "preview",      "mode",           "class",
    "rows",           "create_table", "table",          "make_script",
    "save_password",  "script",       "schedule",       "cron",
    "unschedule",     "schedules",    "skip_rows",      "resume",
    "profile",        "out",
};

// Linear, case-insensitive scan with strcasecmp, so "SESSION" matches "session". A name added to
// the usage text must also be added to kKnownNames, with its size raised, or any run that uses it
// is refused.
bool IsKnownName(const std::string& name) {
    return std::any_of(kKnownNames.begin(), kKnownNames.end(),
                       [&](const char* known) { return strcasecmp(known, name.c_str()) == 0; });
}

}  // namespace

// The text is passed through fmt::format with no arguments, so a literal brace in it would have to
// be doubled. Of the exit codes listed, only 0 and 2 are returned in this file.
std::string UsageText() {
    return fmt::format(
        R"(Usage:
  velmora                                  open the main window
  velmora session=FILE.rif [logfile=FILE.log] [logon]
                                           run a saved session
  velmora workspace=FILE.txt [logfile=FILE.log] [logon]
                                           run every session listed, in order
  velmora dest_sql=FILE.sql [logfile=FILE.log] [logon]
                                           run an SQL file on the destination
  velmora preview=FILE [mode=S-P-O|Relational] [class=CLASS] [rows=N]
                                           print the view of an RDF file as CSV
  velmora profile=FILE [class=CLASS] [out=REPORT.csv|REPORT.html]
                                           report the shape of each class's columns
  velmora create_table=FILE table=NAME [mode=...] [class=...] [logon]
                                           create a table from detected column types
  velmora make_script=FILE.rif [script=FILE.sh] [save_password=1] [logon]
                                           write a shell script that runs a session
  velmora schedule=FILE.sh cron="M H D M W" | unschedule=FILE.sh | schedules=list
                                           run a script from cron, stop it, list them
  velmora info                             describe this machine
  velmora --help | -h | help               this text
  velmora --version                        the versions of velmora and its libraries

Arguments (name=value; names ignore case):
  session=FILE           the session file (.rif one file, .rin a folder)
  workspace=FILE         a list of session files
  logfile=FILE           the run's log; without it the log goes to standard error
  source_sql=FILE        an SQL file for the source database (there is none: an error)
  dest_sql=FILE          an SQL file for the destination database
  sql=FILE               an SQL file for the source, or else the destination
  mysql_server=HOST      the destination server (also server=)
  mysql_port=N           its port (also port=)
  mysql_database=NAME    the database (also database=)
  mysql_username=NAME    the user (also username=)
  mysql_password=TEXT    the password (also password=); other users can read it in
                         the process list while velmora starts: prefer the file
                         or the variable below
  mysql_defaults_file=F  a MySQL option file whose [client] section gives what is left out
  mysql_unicode=true     talk to the server in UTF-8 (also unicode=)
  writers=N              connections writing batches at once, 1 to 16 (in place of
                         the session's Writers)
  skip_rows=N            skip the first N input rows of the source (in place of the
                         session's SkipRows; its LoadRows window keeps its end):
                         the re-run a lost connection's message names
  resume=1               load only the input rows the session's last interrupted run
                         (lost server, Ctrl+C, kill, power cut) did not settle, its
                         folder's files included: the command its log names
  preview=FILE           the RDF file to print
  profile=FILE           the RDF file to profile: per class and column the subjects
                         with a value, values per subject, datatypes and languages,
                         the longest value, the column's type in a created table and
                         flags (multi separator mixed sparse long)
  out=FILE               where profile= writes its report (.csv or .html); without
                         it a table goes to standard output
  create_table=FILE      the RDF file whose columns make the table
  table=NAME             the table to create
  mode=MODE              S-P-O (a row per statement) or Relational (a row per subject)
  class=CLASS            the class whose subjects make the rows of Relational
  rows=N                 how many rows to print (0: all)
  make_script=FILE       the session to write a script for
  script=FILE            the script to write (default: the session's name with .sh)
  save_password=1        store the password in the session (owner-only file)
  schedule=FILE          the script to run from cron, at cron="..."
  unschedule=FILE        the script to take out of cron
  schedules=list         list the scripts run from cron
The logon comes from these arguments when one names a server or database,
otherwise from the session's [TargetDB] section; a password still missing is
taken from the environment variable VELMORA_MYSQL_PASSWORD.

Exit status:
  0  everything that ran succeeded
  1  a conversion failed or was only partly converted, or an SQL file failed
  2  the logon failed (nothing ran), or the arguments are wrong
  3  a workspace, session or SQL file was missing or not valid
  4  the log file could not be written
)");
}

// curl_version_info may return null, hence the "unknown" fallback below. FMT_VERSION is split by
// decimal digits: 100102 gives 100102 / 10000 = 10, 1001 % 100 = 1 and 2, printed "10.1.2";
// "{{fmt}}" prints the literal "{fmt}".
std::string VersionText() {
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    // "0.10.6/openssl/zlib": the version, then what it was built with.
    std::string ssh = ssh_version(0);
    // Keeps the text before the first "/"; with no "/", find gives npos and substr keeps the whole
    // string.
    ssh = ssh.substr(0, ssh.find('/'));
    return fmt::format(
        "velmora {}\n"
        "SQLite {}\n"
        "MariaDB Connector/C {}\n"
        "libxml2 {}\n"
        "libssh {}\n"
        "libcurl {}\n"
        "{{fmt}} {}.{}.{}\n",
        VELMORA_VERSION_TEXT, sqlite3_libversion(), mysql_get_client_info(), LIBXML_DOTTED_VERSION,
        ssh, curl ? curl->version : "unknown", FMT_VERSION / 10000, FMT_VERSION / 100 % 100,
        FMT_VERSION % 100);
}

// Returns the name of the first failing argument only, so a later unknown argument is not reported
// until this one is corrected.
std::string UnknownArgument(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        std::size_t equals = arg.find('=');
        std::string name = arg.substr(0, equals);
        // The one word without "=" that is not answered here: "info", alone.
        if (equals == std::string::npos ? strcasecmp(arg.c_str(), "info") != 0 || args.size() > 1
                                        : !IsKnownName(name))
            return name;
    }
    return "";
}

std::optional<int> AnswerHelpWords(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err) {
    // Lone words are answered before the scan, which would otherwise refuse "--help" because it
    // has no "=" and is not "info". These comparisons are exact, so "--HELP" falls through and is
    // refused as unknown.
    if (args.size() == 1) {
        const std::string& word = args[0];
        if (word == "--help" || word == "-h" || word == "help") {
            out << UsageText();
            return 0;
        }
        if (word == "--version") {
            out << VersionText();
            return 0;
        }
    }
    // An empty argument list also reaches here and yields nullopt, which leaves the caller to
    // decide what a run without arguments does.
    std::string unknown = UnknownArgument(args);
    if (unknown.empty()) return std::nullopt;
    err << "velmora: unknown argument '" << unknown << "' (see velmora --help)\n";
    // 2 is the usage text's exit code for wrong arguments.
    return 2;
}

}  // namespace velmora
