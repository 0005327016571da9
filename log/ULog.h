#pragma once
// Named loggers and their appenders.
//
// Every module logs through a TLogger obtained from TLog::GetLogger ("Global" for
// diagnostics, "cmdline" for the command-line log). A logger forwards a message to
// each attached appender whose threshold it meets. Loggers do not own appenders:
// whoever creates an appender removes it from the logger and frees it.
//
// Threads: a run may log from a worker thread while the window logs from its
// own, so loggers and memory appenders lock. A logger hands one message at a time
// to its appenders; RemoveAppender waits for a message being handed out, so an
// appender that was removed is never called again and may be freed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmora {

enum class TLogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// "[debug]\t" ... "[fatal]\t"; a value outside 1..4 formats as debug.
std::string_view LevelPrefix(int level);

// Current local time as "yyyy-mm-dd hh:mm:ss:zzz".
std::string LogTimestamp();

// A log line could not be written (unwritable folder, bad path, disk full).
class TLogWriteError : public std::system_error {
public:
    using std::system_error::system_error;
};

// Appends "[" + timestamp + "] " + text + CR LF to the file, creating it when
// missing. Does nothing for an empty file name. Each line is one write, straight
// to the file, under one process-wide lock, so lines from several threads never
// interleave and a crash loses nothing already written; the file at the path
// when the line is written gets it.
// Throws TLogWriteError naming the path when the file cannot be written.
void AppendLine(const std::string& fileName, std::string_view text);

class TLogAppender {
public:
    explicit TLogAppender(TLogLevel level = TLogLevel::Debug) : Level(level) {}
    virtual ~TLogAppender() = default;
    TLogAppender(const TLogAppender&) = delete;
    TLogAppender& operator=(const TLogAppender&) = delete;

    // Receives the prefixed line of a message whose level is >= Level.
    virtual void Append(const std::string& line) = 0;

    TLogLevel Level;  // threshold; set before the appender is attached
};

class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName, TLogLevel level = TLogLevel::Debug)
        : TLogAppender(level), FileName(std::move(fileName)) {}
    void Append(const std::string& line) override { AppendLine(FileName, line); }

    std::string FileName;  // empty: nothing is written
};

// Writes "[" + timestamp + "] " + text + LF to standard error: the log of a
// run that has no log file, or its errors on a terminal.
void AppendStderrLine(std::string_view text);

class TStderrLogAppender : public TLogAppender {
public:
    explicit TStderrLogAppender(TLogLevel level = TLogLevel::Info) : TLogAppender(level) {}
    void Append(const std::string& line) override { AppendStderrLine(line); }
};

class TMemoryLogAppender : public TLogAppender {
public:
    explicit TMemoryLogAppender(std::size_t maxSize = 0, TLogLevel level = TLogLevel::Debug)
        : TLogAppender(level), MaxSize(maxSize) {}

    // Keeps timestamp + TAB + line. The size limit is checked only every 1001
    // appends so that the text is not joined on each append.
    void Append(const std::string& line) override;
    // Every line followed by CR LF.
    std::string GetText() const;
    void Clear();
    // A copy: another thread may be appending.
    std::vector<std::string> Lines() const;

    std::size_t MaxSize;  // limit of GetText() in characters; 0 = none

private:
    std::string TextLocked() const;
    void TrimLocked();

    mutable std::mutex mutex_;  // guards the two below
    int appendCount_ = 0;       // appends since the last size check
    std::vector<std::string> lines_;
};

class TLogger {
public:
    explicit TLogger(std::string name) : name_(std::move(name)) {}
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // The same appender may be added twice and then receives each line twice.
    void AddAppender(TLogAppender* appender);
    // Removes one occurrence; unknown appenders are ignored.
    void RemoveAppender(TLogAppender* appender);

    void Log(TLogLevel level, std::string_view text);
    void Debug(std::string_view text) { Log(TLogLevel::Debug, text); }
    void Info(std::string_view text) { Log(TLogLevel::Info, text); }
    void Error(std::string_view text) { Log(TLogLevel::Error, text); }

    const std::string& Name() const { return name_; }
    std::size_t AppenderCount() const;

private:
    std::string name_;
    // Held while a message is handed out: an appender must not log through the
    // logger that calls it.
    mutable std::mutex mutex_;
    std::vector<TLogAppender*> appenders_;  // not owned, in the order added; under mutex_
};

// Process-wide registry of loggers; names compare case-insensitively. Loggers live
// until process end.
class TLog {
public:
    static TLogger& GetLogger(std::string_view name);
    // Looked up once: every module logs through these, many times a second.
    static TLogger& Global() {
        static TLogger& logger = GetLogger("Global");
        return logger;
    }
    static TLogger& CmdLine() {
        static TLogger& logger = GetLogger("cmdline");
        return logger;
    }
};

}  // namespace velmora
