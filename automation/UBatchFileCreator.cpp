/*
 * Builds shell scripts that rerun a session from the command line and keeps crontab entries for
 * such scripts. TLogonBatchOptions saves the logon options into the session file before the script
 * is written. Each crontab entry is a marker line naming the script, followed by the schedule
 * line. Every crontab change reads the whole table through the crontab program, edits the text
 * with WithoutEntry or WithEntry, and writes the whole table back.
 */
#include "UBatchFileCreator.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "mysql/connect/UDBLogonOption.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace fs = std::filesystem;

std::string SelfExecutablePath() {
    std::error_code ec;
    // When /proc/self/exe cannot be read, the script names the bare program, and the shell looks
    // it up on the PATH when the script runs.
    auto path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "velmora" : path.string();
}

bool TBatchOptions::Validate() {
    ErrorText.clear();
    // Checks run in this order, and only the first missing name is reported.
    if (SessionFile.empty())
        ErrorText = "Please enter sessoin file name.";
    else if (LogFile.empty())
        ErrorText = "Please enter log file name.";
    else if (BatchFile.empty())
        ErrorText = "Please enter batch file name.";
    return ErrorText.empty();
}

std::string TBatchOptions::CommandLine() const {
    std::string exe = Executable.empty() ? SelfExecutablePath() : Executable;
    // The executable and every file name are shell-quoted, so blanks in paths survive. The
    // defaults file is added only when it is set.
    std::string line = ShellQuote(exe) + "  " + ParamName + "=" + ShellQuote(SessionFile) +
                       " logfile=" + ShellQuote(LogFile);
    if (!DefaultsFile.empty()) line += " mysql_defaults_file=" + ShellQuote(DefaultsFile);
    return line;
}

void TBatchOptions::CreateBatchFile() {
    {
        // The inner scope closes the stream, writing the text out, before the file is made
        // executable. The second check catches write failures after a successful open.
        std::ofstream out(BatchFile, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Can not create batch file \"" + BatchFile + "\"");
        out << "#!/bin/sh\n" << CommandLine() << "\n";
        if (!out) throw std::runtime_error("Can not write batch file \"" + BatchFile + "\"");
    }
    ::chmod(BatchFile.c_str(), 0755);
}

bool TLogonBatchOptions::Validate() {
    // The source logon is checked first, then the target logon, then the file names. ErrorText
    // takes the first failing option's message.
    if (SourceLogonOption && !SourceLogonOption->Validate()) {
        ErrorText = SourceLogonOption->ErrorMessage;
        return false;
    }
    if (TargetLogonOption && !TargetLogonOption->Validate()) {
        ErrorText = TargetLogonOption->ErrorMessage;
        return false;
    }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::CreateBatchFile() {
    // The logons go into the session file under "SourceDB" and "TargetDB" before the script
    // exists.
    if (SourceLogonOption) SourceLogonOption->SaveToIni(SessionFile, "SourceDB");
    if (TargetLogonOption) TargetLogonOption->SaveToIni(SessionFile, "TargetDB");
    TBatchOptions::CreateBatchFile();
}

void TLogonBatchFileCreator::SetLogonOptions(TObject* sourceLogon, TObject* targetLogon) {
    // An object that is not a TDBLogonOption gives null, which leaves that side out of validation
    // and saving.
    SourceLogonOption = dynamic_cast<TDBLogonOption*>(sourceLogon);
    TargetLogonOption = dynamic_cast<TDBLogonOption*>(targetLogon);
}

TLogonBatchOptions TLogonBatchFileCreator::OptionsFor(const std::string& sessionFile) const {
    TLogonBatchOptions options;
    options.SourceLogonOption = SourceLogonOption;
    options.TargetLogonOption = TargetLogonOption;
    options.SessionFile = sessionFile;
    fs::path p(sessionFile);
    // "/x/run.rif" gives "/x/run.log" and "/x/run.sh". A session file with no extension gets one
    // appended.
    options.LogFile = fs::path(p).replace_extension(".log").string();
    options.BatchFile = fs::path(p).replace_extension(".sh").string();
    return options;
}

// --- crontab ---

std::string& TCronSchedule::CrontabProgram() {
    // Returned by reference, so callers may assign another program. Every crontab call
    // shell-quotes whatever is set here.
    static std::string program = "crontab";
    return program;
}

namespace {

std::string RunCapture(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // The status is pclose's wait status, and -1 when the command could not be started.
    status = ::pclose(p);
    return out;
}

std::string ReadCrontab() {
    int status = 0;
    const std::string program = ShellQuote(TCronSchedule::CrontabProgram());
    // Standard error is discarded, so a success returns only the table.
    std::string text = RunCapture(program + " -l 2>/dev/null", status);
    if (status == 0) return text;
    // On failure the command runs again with standard error sent into the pipe and standard output
    // discarded; the order of the redirections matters. A "no crontab" message means the user has
    // no table yet, which reads as empty.
    std::string message = RunCapture(program + " -l 2>&1 >/dev/null", status);
    if (message.find("no crontab") != std::string::npos) return "";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    throw std::runtime_error("Can not read the crontab: " + message);
}

void WriteCrontab(const std::string& text) {
    // "crontab -" replaces the whole table with what it reads on standard input. Its messages go
    // to this process's standard output.
    FILE* p = ::popen((ShellQuote(TCronSchedule::CrontabProgram()) + " - 2>&1").c_str(), "w");
    if (!p) throw std::runtime_error("Can not run crontab");
    std::fwrite(text.data(), 1, text.size(), p);
    if (::pclose(p) != 0) throw std::runtime_error("crontab refused the new schedule");
}

std::string MarkerLine(const std::string& script) {
    return std::string(TCronSchedule::kMarker) + " " + script;
}

}  // namespace

std::vector<TCronSchedule::Entry> TCronSchedule::EntriesOf(const std::string& crontab) {
    std::vector<Entry> entries;
    std::istringstream in(crontab);
    std::string line, pendingScript;
    bool pending = false;
    while (std::getline(in, line)) {
        // A marker line sets the script that the next line belongs to. A second marker before any
        // schedule line replaces the first.
        if (line.rfind(kMarker, 0) == 0) {
            pendingScript = line.substr(std::string(kMarker).size() + 1);
            pending = true;
            continue;
        }
        if (pending) {
            // The line after our marker: five time fields and the script.
            std::istringstream fields(line);
            std::string f[5];
            // Only the first five blank-separated fields are kept, rejoined by single blanks; the
            // command after them is not read back. A marker on the last line gives no entry.
            for (auto& x : f) fields >> x;
            entries.push_back(
                {f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + f[4], pendingScript});
            pending = false;
        }
    }
    return entries;
}

std::string TCronSchedule::WithoutEntry(const std::string& crontab, const std::string& script,
                                        bool& removed) {
    removed = false;
    std::istringstream in(crontab);
    std::string line, out;
    bool skipNext = false;
    while (std::getline(in, line)) {
        if (skipNext) {
            skipNext = false;
            continue;
        }
        // Every marker line that matches exactly is dropped together with the line after it. Other
        // lines are kept, each ending in a newline.
        if (line == MarkerLine(script)) {
            removed = true;
            skipNext = true;
            continue;
        }
        out += line + "\n";
    }
    return out;
}

std::string TCronSchedule::WithEntry(const std::string& crontab, const std::string& schedule,
                                     const std::string& script) {
    bool removed;
    // Removing first keeps at most one entry per script. The new entry goes at the end of the
    // table.
    std::string text = WithoutEntry(crontab, script, removed);
    return text + MarkerLine(script) + "\n" + schedule + " " + ShellQuote(script) + "\n";
}

std::vector<TCronSchedule::Entry> TCronSchedule::List() {
    return EntriesOf(ReadCrontab());
}

namespace {

// One of the five schedule fields with its allowed range.
struct TCronField {
    const char* name;
    int low, high;
    std::vector<std::string> names;  // names[i] stands for low + i
};

// A number or (where the field has them) a three-letter name, in range.
bool CronValue(const TCronField& field, const std::string& text, int& value) {
    // Names are checked first, as exactly three letters, case-insensitively: month "Mar" gives 1 +
    // 2 = 3, and weekday "sun" gives 0.
    for (std::size_t i = 0; i < field.names.size(); ++i) {
        if (text.size() == 3 && ::strncasecmp(text.c_str(), field.names[i].c_str(), 3) == 0) {
            value = field.low + static_cast<int>(i);
            return true;
        }
    }
    // Numbers are one or two digits only, which also keeps stoi within range.
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= field.low && value <= field.high;
}

// One comma-separated item: "*", "a" or "a-b", each with an optional "/step".
bool CronItem(const TCronField& field, const std::string& item) {
    std::string range = item;
    auto slash = item.find('/');
    if (slash != std::string::npos) {
        std::string step = item.substr(slash + 1);
        range = item.substr(0, slash);
        if (step.empty() || step.size() > 2 ||
            step.find_first_not_of("0123456789") != std::string::npos || std::stoi(step) == 0)
            return false;
    }
    if (range == "*") return true;
    int from = 0, to = 0;
    auto dash = range.find('-');
    if (dash == std::string::npos) return CronValue(field, range, from);
    // A range must run upward, so "5-1" fails.
    return CronValue(field, range.substr(0, dash), from) &&
           CronValue(field, range.substr(dash + 1), to) && from <= to;
}

}  // namespace

std::string TCronSchedule::CheckSchedule(const std::string& schedule) {
    static const TCronField kFields[] = {
        {"minute", 0, 59, {}},
        {"hour", 0, 23, {}},
        {"day of month", 1, 31, {}},
        {"month",
         1,
         12,
         {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"}},
        {"day of week", 0, 7, {"sun", "mon", "tue", "wed", "thu", "fri", "sat"}}};
    std::istringstream in(schedule);
    std::vector<std::string> fields;
    // Fields are split on any whitespace, including line breaks.
    for (std::string f; in >> f;) fields.push_back(f);
    if (fields.size() != 5)
        return "A schedule has five fields (minute hour day month weekday): \"" + schedule + "\"";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::istringstream items(fields[i]);
        // getline yields no empty item for a trailing comma, so that case is rejected here.
        // Leading or doubled commas give empty items, which CronValue rejects.
        bool ok = fields[i].back() != ',';
        for (std::string item; ok && std::getline(items, item, ',');)
            ok = CronItem(kFields[i], item);
        if (!ok)
            return std::string("The ") + kFields[i].name + " field \"" + fields[i] +
                   "\" is not valid (" + std::to_string(kFields[i].low) + " to " +
                   std::to_string(kFields[i].high) + ", *, a-b, */n or a,b).";
    }
    // An empty text means the schedule is valid: "0 3 * * mon-fri" passes, while "0 24 * * *"
    // fails on the hour.
    return "";
}

void TCronSchedule::Add(const std::string& schedule, const std::string& script) {
    if (std::string problem = CheckSchedule(schedule); !problem.empty())
        throw std::runtime_error(problem);
    // A line break in the script name would end the marker line early and split the entry.
    if (script.find('\n') != std::string::npos)
        throw std::runtime_error("A script name cannot hold a line break");
    // The fields go in joined by single blanks: a line break typed between
    // them must not start a crontab line of its own.
    std::istringstream in(schedule);
    std::string fields;
    for (std::string f; in >> f;) fields += (fields.empty() ? "" : " ") + f;
    WriteCrontab(WithEntry(ReadCrontab(), fields, script));
}

bool TCronSchedule::Remove(const std::string& script) {
    bool removed = false;
    std::string text = WithoutEntry(ReadCrontab(), script, removed);
    // The table is written only when an entry was found, so removing a script that has no entry
    // leaves the crontab untouched.
    if (removed) WriteCrontab(text);
    return removed;
}

}  // namespace velmora
