/*
 * Reads and writes INI files held in memory as ordered sections of ordered key/value entries,
 * matching section and key names case-insensitively. The constructor loads the whole file, and
 * reads are answered from memory. Every change goes through Modify. For a shared file, Modify
 * takes an exclusive lock on a sibling ".lock" file and reloads so other processes' edits are
 * kept, then applies the change and saves. Save writes a uniquely named temporary file and renames
 * it over the target.
 */
#include "UIniFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace velmora {

namespace {

bool SameText(const std::string& a, const std::string& b) {
    // The length test comes first, so strcasecmp runs only for equal-length names.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// A line break would split the value into extra lines on save, so each one becomes a space.
std::string SingleLine(const std::string& value) {
    std::string out = value;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    Reload();
}

void TIniFile::Reload() {
    // Any in-memory state is discarded; a missing or unreadable file leaves no sections.
    sections_.clear();
    std::ifstream in(fileName_, std::ios::binary);
    if (!in) return;
    std::string line;
    Section* current = nullptr;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            // Only the first line may carry this three-byte prefix, and it is removed before
            // parsing.
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        }
        std::string t = TrimBlanks(line);
        // Blank lines and lines starting with ';' are skipped; no other comment character is
        // recognised.
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            // A header without ']' takes the rest of the line as its name, e.g. "[Main" gives
            // Main. Text after ']' is ignored.
            std::string name = close == std::string::npos ? t.substr(1) : t.substr(1, close - 1);
            // A repeated header, in any letter case, continues the earlier section instead of
            // making a second one.
            current = FindSection(name);
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        if (!current) continue;  // keys before any section belong nowhere
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        // The split is at the first '=', so a value may contain '='. E.g. "a = b=c" gives key a
        // with value "b=c".
        std::string key = TrimBlanks(t.substr(0, eq));
        std::string value = TrimBlanks(t.substr(eq + 1));
        bool replaced = false;
        for (auto& e : current->entries) {
            if (SameText(e.key, key)) {  // the first occurrence wins, as on Windows
                replaced = true;
                break;
            }
        }
        if (!replaced) current->entries.push_back({key, value});
    }
}

const TIniFile::Section* TIniFile::FindSection(const std::string& name) const {
    for (const auto& s : sections_)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const std::string& name) {
    for (auto& s : sections_)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    const Section* s = FindSection(section);
    if (!s) return defaultValue;
    for (const auto& e : s->entries) {
        if (SameText(e.key, key)) {
            // Longer values are cut to kMaxValueLength when read; the stored value is unchanged.
            if (e.value.size() > kMaxValueLength) return e.value.substr(0, kMaxValueLength);
            return e.value;
        }
    }
    return defaultValue;
}

// Accepts an optional sign followed by decimal digits only, after trimming. "", "-", "1.5" and
// "0x10" all fail.
bool TIniFile::TryParseInteger(const std::string& text, std::int64_t& value) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        // Checked before multiplying, so overflow is never computed. 9223372036854775808 fails
        // even with a minus sign, so INT64_MIN cannot be read.
        if (v > (INT64_MAX - (t[i] - '0')) / 10) return false;
        v = v * 10 + (t[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

std::int64_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int64_t defaultValue) const {
    std::int64_t v;
    // A missing key reads as "", which does not parse, so defaultValue is returned; malformed text
    // gives the same result.
    if (TryParseInteger(ReadString(section, key, ""), v)) return v;
    return defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
    // Any non-zero integer counts as true. Text such as "true" is not an integer and gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // Cleaned outside the lambda, so the text does not depend on the reload that Modify may do.
    std::string v = SingleLine(value);
    Modify([&] {
        Section* s = FindSection(section);
        // A new section is appended after all existing ones.
        if (!s) {
            sections_.push_back({section, {}});
            s = &sections_.back();
        }
        for (auto& e : s->entries) {
            if (SameText(e.key, key)) {
                e.value = v;
                return true;
            }
        }
        s->entries.push_back({key, v});
        // The lambda always reports a change, so every WriteString saves, even when the value is
        // unchanged.
        return true;
    });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key,
                            std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    if (!s) return false;
    for (const auto& e : s->entries)
        if (SameText(e.key, key)) return true;
    return false;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const auto& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const auto& e : s->entries) keys.push_back(e.key);
    return keys;
}

void TIniFile::EraseSection(const std::string& section) {
    Modify([&] {
        for (auto it = sections_.begin(); it != sections_.end(); ++it) {
            if (SameText(it->name, section)) {
                sections_.erase(it);
                return true;
            }
        }
        // Returning false when nothing matched skips the save.
        return false;
    });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Modify([&] {
        Section* s = FindSection(section);
        if (!s) return false;
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
            if (SameText(it->key, key)) {
                s->entries.erase(it);
                return true;
            }
        }
        return false;
    });
}

namespace {

// The process's umask, read without changing it (umask(2) would, for a moment,
// for every thread).
mode_t CurrentUmask() {
    // The Umask field is octal. 022 is used when the file cannot be read or has no such line.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// An exclusive lock on path, held while the object lives.
class TFileLock {
public:
    explicit TFileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot lock \"" + path + "\"");
        // flock blocks until the lock is free. EINTR retries, while any other error closes the
        // descriptor before throwing.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd_);
            throw std::system_error(err, std::generic_category(), "Cannot lock \"" + path + "\"");
        }
    }
    // Closing the descriptor releases the lock.
    ~TFileLock() { ::close(fd_); }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int fd_;
};

}  // namespace

template <typename Change>
void TIniFile::Modify(Change change) {
    // A non-shared file changes its in-memory copy and saves. A shared one reloads under the lock
    // first and holds it until Save finishes.
    if (!shared_) {
        if (change()) Save();
        return;
    }
    TFileLock lock(fileName_ + ".lock");
    Reload();
    if (change()) Save();
}

void TIniFile::Save() const {
    // Sections are separated by a blank line and lines end in LF. Comments and blank lines from
    // the read file are not written back.
    std::ostringstream out;
    bool firstSection = true;
    for (const auto& s : sections_) {
        if (!firstSection) out << "\n";
        firstSection = false;
        out << '[' << s.name << "]\n";
        for (const auto& e : s.entries) out << e.key << '=' << e.value << '\n';
    }
    const std::string text = out.str();
    auto fail = [this](int error) {
        throw std::system_error(error, std::generic_category(),
                                "Cannot write \"" + fileName_ + "\"");
    };
    struct stat st {};
    mode_t mode =
        ::stat(fileName_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    // Keeps the owner bits, forces owner read and write, and drops group and other bits. E.g. 0644
    // becomes 0600 and 0755 becomes 0700.
    if (private_) mode = (mode & 0700) | 0600;
    // A name of its own: two processes saving at once never write into one
    // temporary file. mkstemp creates it for the owner only.
    std::string tmp = fileName_ + ".XXXXXX";
    // mkstemp replaces the XXXXXX with a unique suffix and opens the new file.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) fail(errno);
    std::size_t written = 0;
    int error = 0;
    while (written < text.size()) {
        // Loops because write may store only part of the buffer.
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that stores nothing without an error is reported as EIO so the loop cannot
            // spin forever.
            error = n < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // fchmod is needed because mkstemp created the file for the owner only.
    if (!error && ::fchmod(fd, mode) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    // rename replaces the target in one step on the same filesystem, so readers see either the old
    // file or the new one whole.
    if (!error && std::rename(tmp.c_str(), fileName_.c_str()) != 0) error = errno;
    if (error) {
        // The temporary file is removed on any failure before throwing.
        std::remove(tmp.c_str());
        fail(error);
    }
}

}  // namespace velmora
