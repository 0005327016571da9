/*
 * Runs the headless command line. TCmdLineProcessor::Execute opens the log appenders and calls the
 * virtual Process. TDBConvertCmdLineProcessor::Process checks writers=, skip_rows= and resume=,
 * logs on to the destination, and then runs a workspace, a session or an SQL file. Each session
 * goes through TConvertSessionCmdHandler::Run, which loads and checks the session, applies the
 * command-line overrides, and runs the executor under a terminal progress line and a
 * SIGINT/SIGTERM stop watcher. Every failure goes through Fail, which keeps only the highest exit
 * code seen, so the result of one step never lowers an earlier one.
 */
#include "UDBConvertCmdLineProcessor.h"

#include <fmt/format.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stop_token>
#include <thread>

#include "app/UIniFile.h"
#include "automation/UConvertSessionObjectFactory.h"
#include "automation/USessionSaver.h"
#include "engine/report/ULogConvertOutputer.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/USourceSetOptions.h"
#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/read/USqlExecutor.h"
#include "mysql/write/UTableDestOptions.h"
#include "rdf/sources/UFileSourceOptions.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace fs = std::filesystem;

TCmdLineProcessor::TCmdLineProcessor(TConvertSessionObjectFactory* factory)
    : Logger(TLog::CmdLine()), SessionObjectFactory(factory) {}

// Logger is the shared command-line log, so the appenders this object owns must be detached before
// they are destroyed with it.
TCmdLineProcessor::~TCmdLineProcessor() {
    if (LogAppender) Logger.RemoveAppender(LogAppender.get());
    if (StderrAppender) Logger.RemoveAppender(StderrAppender.get());
}

int TCmdLineProcessor::Execute(const std::vector<std::string>& args) {
    // With no arguments nothing is parsed and no log is opened.
    if (args.empty()) return kExitOk;
    Params = TCmdParams(args);
    LogFile = Params.Value("logfile");
    LogAppender = std::make_unique<TFileLogAppender>(LogFile, TLogLevel::Info);
    Logger.AddAppender(LogAppender.get());
    // Without a log file the log goes to standard error, so that a run from a
    // terminal or cron says what happened; with one, a person at a terminal
    // still sees the errors.
    if (LogFile.empty())
        StderrAppender = std::make_unique<TStderrLogAppender>(TLogLevel::Info);
    else if (::isatty(STDERR_FILENO))
        StderrAppender = std::make_unique<TStderrLogAppender>(TLogLevel::Error);
    if (StderrAppender) Logger.AddAppender(StderrAppender.get());
    try {
        // A Process that reports failure without raising the code still ends as 1; the base
        // Process always returns false, so it always gives 1.
        if (!Process() && exitCode_ == kExitOk) Fail(kExitConvertFailed);
    } catch (const TLogWriteError& e) {
        // The log itself cannot be written: nobody would read it there.
        std::cerr << "velmora: " << e.what() << std::endl;
        Fail(kExitLogUnwritable);
    } catch (const std::exception& e) {
        // Logging the exception can itself fail; in that case the code becomes 4, and the later
        // Fail(1) cannot lower it.
        try {
            Logger.Error(e.what());
        } catch (const TLogWriteError& logError) {
            std::cerr << "velmora: " << logError.what() << std::endl;
            Fail(kExitLogUnwritable);
        }
        Fail(kExitConvertFailed);
    }
    return exitCode_;
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(TConvertSessionObjectFactory* factory,
                                                       TDBLogon* targetLogon)
    : TCmdLineProcessor(factory), targetLogon_(targetLogon) {}

bool TDBConvertCmdLineProcessor::Process() {
    SessionFile = Params.Value("session");
    if (std::string text = Params.Value("writers"); !text.empty()) {
        std::int64_t n = 0;
        // Writers must be from 1 to kMaxWriters; a bad value exits 2, as a failed logon does,
        // before anything is logged on or run.
        if (!TIniFile::TryParseInteger(text, n) || n < 1 || n > TDestTableOptions::kMaxWriters) {
            Logger.Error(fmt::format("writers={} is not a number from 1 to {}.", text,
                                     TDestTableOptions::kMaxWriters));
            Fail(kExitLogonFailed);
            return false;
        }
        Writers = static_cast<int>(n);
    }
    if (std::string text = Params.Value("skip_rows"); !text.empty()) {
        std::int64_t n = 0;
        // The upper bound of INT_MAX keeps the cast to int exact.
        if (!TIniFile::TryParseInteger(text, n) || n < 0 || n > INT_MAX) {
            Logger.Error(fmt::format("skip_rows={} is not a number of rows (0 or more).", text));
            Fail(kExitLogonFailed);
            return false;
        }
        SkipRows = static_cast<int>(n);
    }
    if (std::string text = Params.Value("resume"); !text.empty()) {
        if (text != "0" && text != "1") {
            Logger.Error("resume=" + text + " is not 1 (resume the last interrupted run) or 0.");
            Fail(kExitLogonFailed);
            return false;
        }
        Resume = text == "1";
        // SkipRows is -1 unless skip_rows= was given; it is parsed before resume=, so this check
        // sees it.
        if (Resume && SkipRows >= 0) {
            Logger.Error(
                "resume=1 and skip_rows= cannot go together: resume finds the rows "
                "itself.");
            Fail(kExitLogonFailed);
            return false;
        }
    }
    if (!Logon()) {
        Fail(kExitLogonFailed);
        return false;
    }
    WorkspaceFile = Params.Value("workspace");
    // Only one kind of run happens, chosen in this order: workspace=, session=, then source_sql=,
    // dest_sql= or sql=. When none of these is given nothing runs and the exit is 0.
    if (!WorkspaceFile.empty()) {
        RunWorkspace();
    } else if (!SessionFile.empty()) {
        RunSession(SessionFile);
    } else {
        if (!Params.Value("source_sql").empty()) {
            SqlFile = Params.Value("source_sql");
            SqlTarget = "source";
        } else if (!Params.Value("dest_sql").empty()) {
            SqlFile = Params.Value("dest_sql");
            SqlTarget = "dest";
        } else if (!Params.Value("sql").empty()) {
            SqlFile = Params.Value("sql");
            SqlTarget = "check";
        }
        if (!SqlFile.empty()) RunSqlFile();
    }
    return exitCode_ == kExitOk;
}

bool TDBConvertCmdLineProcessor::Logon() {
    // With no destination logon there is nothing to log on to, and the run goes on.
    if (!targetLogon_) return true;
    bool commandLine = false;
    TCmdValues values;
    for (const auto& [name, value] : Params.Items()) {
        std::string lower = LowerText(name);
        if (lower.find("database") != std::string::npos ||
            lower.find("server") != std::string::npos)
            commandLine = true;
        values.emplace_back(name, value);
    }
    try {
        if (commandLine) return targetLogon_->LogonByCmd(values);
        // A missing session file is reported as 3; Process then also calls Fail(2), which leaves
        // the code at 3.
        if (!SessionFile.empty() && !fs::exists(SessionFile)) {
            // The logon had nothing to go on because the session is not there.
            Logger.Error("session file: " + SessionFile + " not exists.");
            Fail(kExitFileInvalid);
            return false;
        }
        // With no command-line logon, the logon values come from the session's TargetDB section,
        // with the command-line values passed along.
        if (!SessionFile.empty() && TIniFile(SessionFile).SectionExists("TargetDB"))
            return targetLogon_->LogonByIni(SessionFile, "TargetDB", values);
        Logger.Error("Can not logon Target DB, no cmd params, no ini values.");
        return false;
    } catch (const TLogWriteError&) {
        throw;
    } catch (const std::exception& e) {
        Logger.Error(e.what());
        return false;
    }
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!fs::exists(WorkspaceFile)) {
        Logger.Error("workspace file: " + WorkspaceFile + " not exists.");
        Fail(kExitFileInvalid);
        return;
    }
    Logger.Info(WorkspaceFile);
    // Each line of the workspace is run as a session; a failed session raises the exit code but
    // does not stop the ones after it.
    for (const auto& line : ReadWorkspace(WorkspaceFile)) {
        SessionFile = line;
        RunSession(line);
    }
}

void TDBConvertCmdLineProcessor::RunSession(const std::string& path) {
    // A directory counts as a missing session file.
    if (!fs::exists(path) || fs::is_directory(path)) {
        Logger.Error("session file: " + path + " not exists.");
        Fail(kExitFileInvalid);
        return;
    }
    Logger.Info(path);
    if (!IsValidSessionFile(*SessionObjectFactory, path)) {
        Logger.Error("invalid session file: " + path);
        Fail(kExitFileInvalid);
        return;
    }
    TConvertSessionCmdHandler handler(*SessionObjectFactory);
    handler.SetWriters(Writers);
    handler.SetSkipRows(SkipRows);
    handler.SetResume(Resume);
    // The handler's code, including 128 plus a signal number, is merged with the highest code so
    // far.
    Fail(handler.Run(path, LogFile));
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
    TMysqlConnection* connection = nullptr;
    // Only dest and check run on the destination connection; source= finds no connection here and
    // ends with exit 3.
    if ((SqlTarget == "dest" || SqlTarget == "check") && targetLogon_)
        connection = &targetLogon_->Connection();
    if (!connection) {
        Logger.Error("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        Fail(kExitFileInvalid);
        return;
    }
    Logger.Info("start execute sql.");
    try {
        // A missing SQL file is thrown and so ends with exit 1, not 3.
        if (!fs::exists(SqlFile)) throw std::runtime_error("Can not find file: " + SqlFile);
        TUniSqlExecutor executor(connection);
        std::string text = ReadWholeText(SqlFile);
        Logger.Info(text);
        executor.ExecuteSql(text);
    } catch (const TLogWriteError&) {
        throw;
    } catch (const std::exception& e) {
        Logger.Error(std::string("exception: ") + e.what());
        Fail(kExitConvertFailed);
    }
    // This line is logged after a failed execution as well.
    Logger.Info("end execute sql.");
}

namespace {

// The progress line of a run on a terminal: the file of a run over several,
// rows, rows per second and the time so far, rewritten in place at most twice
// a second.
class TTerminalProgress : public TRunObserver {
public:
    void RunStarted(int itemCount) override { items_ = itemCount; }
    void ItemReported(const TConvertItemResult&) override { ++itemsDone_; }
    // Each call counts as one row. Lines are shown at most every 500 ms, so a call within 500 ms
    // of the start prints nothing.
    void ItemProgress(const TConvertStatus&) override {
        ++rows_;
        auto now = std::chrono::steady_clock::now();
        if (now - lastShown_ < std::chrono::milliseconds(500)) return;
        lastShown_ = now;
        // For example, 12000 rows after 4 seconds shows "12000 rows, 3000 rows/s".
        double seconds = std::chrono::duration<double>(now - start_).count();
        // A folder of many small files moves by files more than by rows.
        std::string files =
            items_ > 1 ? fmt::format("file {} of {}, ", std::min(itemsDone_ + 1, items_), items_)
                       : "";
        std::fprintf(stderr, "\r%s%lld rows, %.0f rows/s, %s elapsed  ", files.c_str(),
                     static_cast<long long>(rows_), seconds > 0 ? rows_ / seconds : 0.0,
                     FormatElapsed(seconds * 1000.0, false).c_str());
    }
    // Ends the line when one was shown.
    void EndLine() {
        // lastShown_ keeps start_'s value until a line has been printed, so a run that showed
        // nothing gets no newline.
        if (lastShown_ != start_) std::fprintf(stderr, "\n");
    }

private:
    std::int64_t rows_ = 0;
    int items_ = 0, itemsDone_ = 0;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // start_ is declared before this member, so it is already set when lastShown_ copies it.
    std::chrono::steady_clock::time_point lastShown_ = start_;
};

// The signal that asked the running session to stop (SIGINT, SIGTERM); 0 for none.
std::atomic<int> gStopSignal{0};

extern "C" void NoteStopSignal(int signal) {
    // Only the atomic store happens inside the handler; the watcher thread does the actual stop
    // request.
    gStopSignal.store(signal);
    // A second one ends the program at once, as a user pressing Ctrl+C twice expects.
    std::signal(signal, SIG_DFL);
}

// While it lives, SIGINT and SIGTERM stop the run as the window's Stop button
// does: the batches out end (committed or rolled back), the rejected-row file
// is completed, and the run says what is committed. A thread turns the signal
// into a stop request: a handler can do no more than note it.
class TStopOnSignal {
public:
    // The watcher polls the global every 20 ms and ends either when a signal is noted or when the
    // jthread's own stop is requested at destruction.
    explicit TStopOnSignal(std::stop_source stop)
        : watcher_([this, stop](std::stop_token end) mutable {
              while (!end.stop_requested()) {
                  if (gStopSignal.load() != 0) {
                      stop.request_stop();
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {
        // A signal noted by an earlier run must not stop this one.
        gStopSignal.store(0);
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    // Handlers are restored before watcher_ is destroyed; the jthread's destructor then requests
    // stop and joins the polling thread.
    ~TStopOnSignal() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    TStopOnSignal(const TStopOnSignal&) = delete;
    TStopOnSignal& operator=(const TStopOnSignal&) = delete;

    // The signal that stopped the run; 0 for none.
    int Signal() const { return gStopSignal.load(); }

private:
    // The handlers in place before this object, put back by the destructor.
    struct sigaction oldInt_ {
    }, oldTerm_{};
    std::jthread watcher_;
};

// What a run of the session would meet only after connecting and reading
// the source, said before. The window opens such a session for the user to
// mend it.
void CheckSessionForRun(TConvertSession& session, const std::string& file) {
    // Only a session that writes into a table is checked; every other destination passes.
    auto* dest =
        session.DestSetOptions
            ? dynamic_cast<TTableDestOptions*>(session.DestSetOptions->GetCurrentDestOptions())
            : nullptr;
    if (!dest) return;
    auto fail = [&](const std::string& key, const std::string& value, const std::string& problem) {
        throw TSessionFileError(fmt::format("session file: {}: [{}] {}={} {}", file,
                                            session.SectionName, key, LogExcerpt(value), problem));
    };
    // A DestTable that is empty or only blanks is refused.
    if (Trim(dest->TableOptions.DestTable).empty())
        fail("DestTable", "", "names no table: a session that writes into a table needs one");
    auto* source =
        session.SourceSetOptions
            ? dynamic_cast<TFileSourceOptions*>(session.SourceSetOptions->GetCurrentSourceOptions())
            : nullptr;
    // For example, Columns selecting 3 source columns with DestFields listing 2 is refused; an
    // empty DestFields, or no selection, is not checked.
    if (source && source->MapColumns && !source->SelectedIndexes.empty() &&
        dest->FieldCount() > 0 &&
        static_cast<std::size_t>(dest->FieldCount()) != source->SelectedIndexes.size())
        fail("DestFields", dest->DestFieldsText(),
             fmt::format("lists {} fields but Columns selects {} source columns: each selected "
                         "column needs one field",
                         dest->FieldCount(), source->SelectedIndexes.size()));
}

}  // namespace

int TConvertSessionCmdHandler::Run(const std::string& sessionFile, const std::string& logFile) {
    std::unique_ptr<TConvertSession> session;
    try {
        // Log write failures go up to Execute; a malformed session file gives 3, and any other
        // load error gives 1.
        session = LoadSession(factory_, sessionFile);
    } catch (const TLogWriteError&) {
        throw;
    } catch (const TSessionFileError& e) {
        TLog::CmdLine().Error(e.what());
        return kExitFileInvalid;
    } catch (const std::exception& e) {
        TLog::CmdLine().Error(e.what());
        return kExitConvertFailed;
    }
    try {
        CheckSessionForRun(*session, sessionFile);
    } catch (const TSessionFileError& e) {
        TLog::CmdLine().Error(e.what());
        return kExitFileInvalid;
    }
    // The writers= override reaches only table destinations.
    if (writers_ > 0 && session->DestSetOptions)
        if (auto* table =
                dynamic_cast<TTableDestOptions*>(session->DestSetOptions->GetCurrentDestOptions()))
            table->TableOptions.Writers = writers_;
    // The window's last row is kept. A Part window of SkipRows 10 and LoadRows 90 ends at row 100,
    // so skip_rows=30 gives LoadRows 70. Without Part, the end is INT_MAX. A skip past the end,
    // such as 150 here, clamps LoadRows to 0.
    if (skipRows_ >= 0 && session->RowsSelectOptions) {
        TConvertRowsSelectOptions& rows = *session->RowsSelectOptions;
        std::int64_t end = rows.IsPart() ? std::int64_t{rows.SkipRows} + rows.LoadRows : INT_MAX;
        rows.LoadRowsType = "Part";
        rows.SkipRows = skipRows_;
        rows.LoadRows = static_cast<int>(std::clamp<std::int64_t>(end - skipRows_, 0, INT_MAX));
    }
    auto outputer = factory_.NewOutputer(logFile);
    auto executor = factory_.NewSessionExecutor();
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    executor->SetResume(resume_);
    // On a terminal, long runs show their progress on one line of standard
    // error; in scripts and cron nothing extra is printed.
    TTerminalProgress progress;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    if (terminal) executor->Subscribe(progress);
    std::stop_source stop;
    bool ok = false;
    int signal = 0;
    {
        // The handlers are in place only while Execute runs; the signal number is read before they
        // are restored.
        TStopOnSignal signals(stop);
        ok = executor->Execute(stop.get_token());
        signal = signals.Signal();
    }
    if (terminal) progress.EndLine();
    if (signal != 0) {
        // As shells report a program a signal ended: 128 + its number.
        std::string text = fmt::format(
            "Stopped by {}: {} rows are committed. To load the rest: velmora session={} "
            "resume=1, with this run's other arguments.",
            signal == SIGINT ? "SIGINT" : "SIGTERM", executor->Result().TotalConverted,
            ShellQuote(sessionFile));
        TLog::Global().Error(text);
        TLog::CmdLine().Error(text);
        // Whoever sent the signal learns the outcome even when the log goes
        // only to its file.
        if (!logFile.empty() && !terminal) std::fprintf(stderr, "velmora: %s\n", text.c_str());
        // SIGINT (2) gives 130 and SIGTERM (15) gives 143, which is above every other exit code.
        return 128 + signal;
    }
    // Success needs both a true Execute and a result that counts every item of the session as
    // succeeded.
    return ok && executor->Result().Succeeded(session->GetItemCount()) ? kExitOk
                                                                       : kExitConvertFailed;
}

}  // namespace velmora
