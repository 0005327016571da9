#include "UBatchFileCreator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "mysql/UDBLogonOption.h"

namespace velmora {

namespace fs = std::filesystem;

std::string ShellQuote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string SelfExecutablePath() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "velmora" : path.string();
}

bool TBatchOptions::Validate() {
    ErrorText.clear();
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
    std::string line = ShellQuote(exe) + "  " + ParamName + "=" + ShellQuote(SessionFile) +
                       " logfile=" + ShellQuote(LogFile);
    if (!DefaultsFile.empty()) line += " mysql_defaults_file=" + ShellQuote(DefaultsFile);
    return line;
}

void TBatchOptions::CreateBatchFile() {
    {
        std::ofstream out(BatchFile, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Can not create batch file \"" + BatchFile + "\"");
        out << "#!/bin/sh\n" << CommandLine() << "\n";
        if (!out) throw std::runtime_error("Can not write batch file \"" + BatchFile + "\"");
    }
    ::chmod(BatchFile.c_str(), 0755);
}

bool TLogonBatchOptions::Validate() {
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
    if (SourceLogonOption) SourceLogonOption->SaveToIni(SessionFile, "SourceDB");
    if (TargetLogonOption) TargetLogonOption->SaveToIni(SessionFile, "TargetDB");
    TBatchOptions::CreateBatchFile();
}

void TLogonBatchFileCreator::SetLogonOptions(TObject* sourceLogon, TObject* targetLogon) {
    SourceLogonOption = dynamic_cast<TDBLogonOption*>(sourceLogon);
    TargetLogonOption = dynamic_cast<TDBLogonOption*>(targetLogon);
}

TLogonBatchOptions TLogonBatchFileCreator::OptionsFor(const std::string& sessionFile) const {
    TLogonBatchOptions options;
    options.SourceLogonOption = SourceLogonOption;
    options.TargetLogonOption = TargetLogonOption;
    options.SessionFile = sessionFile;
    fs::path p(sessionFile);
    options.LogFile = fs::path(p).replace_extension(".log").string();
    options.BatchFile = fs::path(p).replace_extension(".sh").string();
    return options;
}

// --- crontab ---

std::string& TCronSchedule::CrontabProgram() {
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
    status = ::pclose(p);
    return out;
}

std::string ReadCrontab() {
    int status = 0;
    std::string text =
        RunCapture(ShellQuote(TCronSchedule::CrontabProgram()) + " -l 2>/dev/null", status);
    return status == 0 ? text : "";  // "no crontab for user" is an empty one
}

void WriteCrontab(const std::string& text) {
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
        if (line.rfind(kMarker, 0) == 0) {
            pendingScript = line.substr(std::string(kMarker).size() + 1);
            pending = true;
            continue;
        }
        if (pending) {
            // The line after our marker: five time fields and the script.
            std::istringstream fields(line);
            std::string f[5];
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
    std::string text = WithoutEntry(crontab, script, removed);
    return text + MarkerLine(script) + "\n" + schedule + " " + ShellQuote(script) + "\n";
}

std::vector<TCronSchedule::Entry> TCronSchedule::List() {
    return EntriesOf(ReadCrontab());
}

void TCronSchedule::Add(const std::string& schedule, const std::string& script) {
    std::istringstream fields(schedule);
    std::string f;
    int count = 0;
    while (fields >> f) ++count;
    if (count != 5)
        throw std::runtime_error("A schedule has five fields (minute hour day month weekday): \"" +
                                 schedule + "\"");
    if (script.find('\n') != std::string::npos)
        throw std::runtime_error("A script name cannot hold a line break");
    WriteCrontab(WithEntry(ReadCrontab(), schedule, script));
}

bool TCronSchedule::Remove(const std::string& script) {
    bool removed = false;
    std::string text = WithoutEntry(ReadCrontab(), script, removed);
    if (removed) WriteCrontab(text);
    return removed;
}

}  // namespace velmora
