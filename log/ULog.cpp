#include "ULog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <system_error>

#include <fmt/format.h>

namespace velmora {

namespace {

constexpr std::string_view kPrefixes[] = {"[debug]\t", "[info]\t", "[warn]\t", "[error]\t",
                                          "[fatal]\t"};

std::mutex& LogFileMutex() {
    static std::mutex m;
    return m;
}

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    }
};

}  // namespace

std::string_view LevelPrefix(int level) {
    if (level < 1 || level > 4) return kPrefixes[0];
    return kPrefixes[level];
}

std::string LogTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // A run logs many lines a second: the date and time up to the second are
    // worked out (time zone included) once per second and thread.
    thread_local std::time_t cachedSecond = -1;
    thread_local std::string cachedPrefix;
    if (t != cachedSecond) {
        std::tm tm{};
        localtime_r(&t, &tm);
        cachedPrefix = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}:", tm.tm_year + 1900,
                                   tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        cachedSecond = t;
    }
    std::string stamp = cachedPrefix;
    stamp += static_cast<char>('0' + ms / 100);
    stamp += static_cast<char>('0' + ms / 10 % 10);
    stamp += static_cast<char>('0' + ms % 10);
    return stamp;
}

namespace {

// The log files lines were written to last, kept open: opening a file for
// every line cost three more system calls a line, which a folder of many small
// files notices. The path is looked at before every line, so a log that was
// moved, deleted or replaced meanwhile is opened (or created) again, as it
// would be without the handle; one whose folder is gone cannot be written.
class TOpenLogFiles {
public:
    // Under LogFileMutex.
    int Get(const std::string& fileName) {
        struct stat st {};
        bool there = ::stat(fileName.c_str(), &st) == 0;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            TFile& f = files_[i];
            if (f.name != fileName) continue;
            if (there && st.st_dev == f.dev && st.st_ino == f.ino) return f.fd;
            ::close(f.fd);
            files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        if (::fstat(fd, &st) != 0) {
            int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        if (files_.size() == kMaxFiles) {
            ::close(files_.front().fd);
            files_.erase(files_.begin());
        }
        files_.push_back({fileName, fd, st.st_dev, st.st_ino});
        return fd;
    }

private:
    static constexpr std::size_t kMaxFiles = 4;
    struct TFile {
        std::string name;
        int fd;
        dev_t dev;
        ino_t ino;
    };
    std::vector<TFile> files_;  // the least recently opened first
};

}  // namespace

void AppendLine(const std::string& fileName, std::string_view text) {
    if (fileName.empty()) return;
    std::string line = "[" + LogTimestamp() + "] ";
    line.append(text);
    line.append("\r\n");
    std::lock_guard<std::mutex> lock(LogFileMutex());
    // Made once and never freed: a line may be logged while statics go.
    static TOpenLogFiles* files = new TOpenLogFiles();
    int fd = files->Get(fileName);
    std::size_t done = 0;
    while (fd >= 0 && done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done != line.size()) {
        throw TLogWriteError(errno ? errno : EIO, std::generic_category(),
                             "Cannot write log file \"" + fileName + "\"");
    }
}

void AppendStderrLine(std::string_view line) {
    std::string text = "[" + LogTimestamp() + "] ";
    text += line;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void TMemoryLogAppender::Append(const std::string& line) {
    std::string entry = LogTimestamp();
    entry += '\t';
    entry += line;
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(entry));
    if (MaxSize == 0) return;
    if (appendCount_ > 999) {
        appendCount_ = 0;
        TrimLocked();
    } else {
        ++appendCount_;
    }
}

std::string TMemoryLogAppender::GetText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return TextLocked();
}

std::vector<std::string> TMemoryLogAppender::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::string TMemoryLogAppender::TextLocked() const {
    std::size_t total = 0;
    for (const auto& l : lines_) total += l.size() + 2;
    std::string text;
    text.reserve(total);
    for (const auto& l : lines_) {
        text += l;
        text += "\r\n";
    }
    return text;
}

void TMemoryLogAppender::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

void TMemoryLogAppender::TrimLocked() {
    std::size_t total = 0;
    for (const auto& l : lines_) total += l.size() + 2;
    if (total <= MaxSize) return;
    // The text becomes "......" and its last `keep` characters. Only the lines
    // around the cut are joined and split again: the lines after them stay as
    // they are, the lines before it go.
    std::size_t keep = MaxSize >= 6 ? MaxSize - 6 : 0;
    std::size_t cut = total - keep;
    std::size_t first = 0, offset = 0;
    while (offset + lines_[first].size() + 2 <= cut) offset += lines_[first++].size() + 2;
    std::string piece = "......";
    std::size_t last = std::min(first + 2, lines_.size());
    piece += (lines_[first] + "\r\n").substr(cut - offset);
    for (std::size_t k = first + 1; k < last; ++k) piece += lines_[k] + "\r\n";
    std::vector<std::string> kept;
    kept.reserve(lines_.size() - first + 1);
    // Split at CR LF; the piece ends with CR LF, which adds no line.
    std::size_t pos = 0;
    while (pos < piece.size()) {
        std::size_t end = piece.find("\r\n", pos);
        if (end == std::string::npos) {
            kept.push_back(piece.substr(pos));
            break;
        }
        kept.push_back(piece.substr(pos, end - pos));
        pos = end + 2;
    }
    for (std::size_t k = last; k < lines_.size(); ++k) kept.push_back(std::move(lines_[k]));
    lines_ = std::move(kept);
}

void TLogger::AddAppender(TLogAppender* appender) {
    std::lock_guard<std::mutex> lock(mutex_);
    appenders_.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(appenders_.begin(), appenders_.end(), appender);
    if (it != appenders_.end()) appenders_.erase(it);
}

std::size_t TLogger::AppenderCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appenders_.size();
}

void TLogger::Log(TLogLevel level, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (appenders_.empty()) return;
    std::string line;
    for (TLogAppender* a : appenders_) {
        if (a->Level > level) continue;
        if (line.empty()) {
            line = LevelPrefix(static_cast<int>(level));
            line.append(text);
        }
        a->Append(line);
    }
}

TLogger& TLog::GetLogger(std::string_view name) {
    // Leaked on purpose: loggers are used from static destructors of other modules.
    static auto* registry =
        new std::map<std::string, std::unique_ptr<TLogger>, CaseInsensitiveLess>();
    static std::mutex registryMutex;
    std::lock_guard<std::mutex> lock(registryMutex);
    std::string key(name);
    auto it = registry->find(key);
    if (it == registry->end()) {
        it = registry->emplace(key, std::make_unique<TLogger>(key)).first;
    }
    return *it->second;
}

}  // namespace velmora
