#pragma once
// Unattended runs of a saved session: the logon settings go into the session
// file's "TargetDB" section (the password through the cipher), and a shell
// script runs the session with a log file. The script never holds a password.
// A crontab helper schedules such scripts; it touches only the lines it wrote
// (each carries a marker comment), never the user's other entries.

#include <string>
#include <vector>

#include "app/UApp.h"

namespace velmora {

class TDBLogonOption;

class TBatchOptions {
public:
    virtual ~TBatchOptions() = default;
    // True when every name is given; else ErrorText says which is missing.
    virtual bool Validate();
    // Writes the script (replacing it) and makes it executable.
    virtual void CreateBatchFile();

    // The command line of the script: the executable and the session and log
    // arguments (and the option file, when there is one), each quoted for sh.
    std::string CommandLine() const;

    std::string ParamName = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    std::string ErrorText;
    std::string Executable;  // the program to run; empty: this process's own executable
    // A MySQL option file the script's run takes its password from; empty:
    // none (see TMysqlDBLogonOption::TakeMissingFrom).
    std::string DefaultsFile;
};

class TLogonBatchOptions : public TBatchOptions {
public:
    bool Validate() override;
    // Stores the logon settings in the session file, then writes the script.
    void CreateBatchFile() override;

    TDBLogonOption* SourceLogonOption = nullptr;  // not owned; none in this application
    TDBLogonOption* TargetLogonOption = nullptr;  // not owned
};

class TLogonBatchFileCreator : public TAppBatchFileCreator {
public:
    void SetLogonOptions(TObject* sourceLogon, TObject* targetLogon) override;
    // Options for a session file, with the log and script names derived from
    // it (".log", ".sh").
    TLogonBatchOptions OptionsFor(const std::string& sessionFile) const;

    TDBLogonOption* SourceLogonOption = nullptr;
    TDBLogonOption* TargetLogonOption = nullptr;
};

// The path of the running executable (/proc/self/exe).
std::string SelfExecutablePath();

// The user's crontab, restricted to Velmora's own entries.
class TCronSchedule {
public:
    static constexpr const char* kMarker = "# velmora-task:";

    struct Entry {
        std::string Schedule;  // the five time fields, e.g. "30 2 * * *"
        std::string Script;
    };

    // Reads `crontab -l` (an absent crontab is empty). Throws when crontab
    // fails for another reason: an unreadable table must never be taken for an
    // empty one and written back over the user's entries.
    static std::vector<Entry> List();
    // Adds (or replaces) the entry of a script after CheckSchedule. Throws with
    // the check's or crontab's message.
    static void Add(const std::string& schedule, const std::string& script);
    // Removes the entry of a script; true when there was one.
    static bool Remove(const std::string& script);

    // Empty when schedule is five valid cron time fields (numbers in range,
    // "*", ranges "a-b", steps "/n", lists "a,b", month and weekday names);
    // otherwise the reason, naming the field.
    static std::string CheckSchedule(const std::string& schedule);

    // The crontab program (tests point it at a stand-in).
    static std::string& CrontabProgram();
    // The lines of a crontab text after adding, or removing, our entry.
    static std::string WithEntry(const std::string& crontab, const std::string& schedule,
                                 const std::string& script);
    static std::string WithoutEntry(const std::string& crontab, const std::string& script,
                                    bool& removed);
    static std::vector<Entry> EntriesOf(const std::string& crontab);
};

}  // namespace velmora
