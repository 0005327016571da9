#pragma once
// The headless command line: logs on to the destination database, then runs a
// workspace, a session or an SQL file, and reports everything in the log file
// named by "logfile".
//
// Exit status (documented in the README): 0 when everything that ran
// succeeded; otherwise the highest of
//   1  a conversion failed or was only partly converted, or an SQL file failed
//   2  the logon failed (nothing ran)
//   3  a workspace, session or SQL file was missing or not valid
//   4  the log file could not be written (said on standard error)

#include <memory>
#include <string>
#include <vector>

#include "automation/UCmdParams.h"

namespace velmora {

class TConvertSessionObjectFactory;
class TDBLogon;
class TFileLogAppender;
class TStderrLogAppender;
class TLogger;

enum TExitCode : int {
    kExitOk = 0,
    kExitConvertFailed = 1,
    kExitLogonFailed = 2,
    kExitFileInvalid = 3,
    kExitLogUnwritable = 4,
};

class TCmdLineProcessor {
public:
    explicit TCmdLineProcessor(TConvertSessionObjectFactory* factory);
    virtual ~TCmdLineProcessor();

    // Keeps the arguments, opens the log, runs Process; returns the exit code.
    int Execute(const std::vector<std::string>& args);
    virtual bool Process() { return false; }

    TCmdParams Params;
    std::string LogFile;
    TLogger& Logger;
    TConvertSessionObjectFactory* SessionObjectFactory;  // not owned
    std::unique_ptr<TFileLogAppender> LogAppender;
    std::unique_ptr<TStderrLogAppender>
        StderrAppender;  // none when a log file is kept off a terminal

protected:
    // Raises the exit code to at least `code`.
    void Fail(int code) {
        if (code > exitCode_) exitCode_ = code;
    }
    int exitCode_ = kExitOk;
};

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
    // targetLogon: the destination database's logon (not owned; may be null
    // when the application has none).
    TDBConvertCmdLineProcessor(TConvertSessionObjectFactory* factory, TDBLogon* targetLogon);

    bool Process() override;

    std::string WorkspaceFile;
    std::string SessionFile;
    std::string SqlFile;
    int Writers = 0;        // "writers=": 0 when not given
    int SkipRows = -1;      // "skip_rows=": -1 when not given
    bool Resume = false;    // "resume=1"
    std::string SqlTarget;  // "source", "dest" or "check"

private:
    bool Logon();
    void RunWorkspace();
    void RunSession(const std::string& path);
    void RunSqlFile();

    TDBLogon* targetLogon_;
};

// Runs one session file: loads it, runs its executor with a log outputer
// writing into the log file. Returns kExitOk or kExitConvertFailed.
class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory) : factory_(factory) {}
    // Connections writing batches at once for the sessions run, in place of
    // their "Writers" (0: as the session says).
    void SetWriters(int writers) { writers_ = writers; }
    // Input rows to skip in each source, in place of the session's row
    // selection (-1: as the session says); a row window of the session
    // keeps its last row.
    void SetSkipRows(int rows) { skipRows_ = rows; }
    void SetResume(bool resume) { resume_ = resume; }
    int Run(const std::string& sessionFile, const std::string& logFile);

private:
    TConvertSessionObjectFactory& factory_;
    int writers_ = 0;
    int skipRows_ = -1;
    bool resume_ = false;
};

}  // namespace velmora
