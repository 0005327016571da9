#include "text/UFileUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <langinfo.h>
#include <locale.h>
#include <cerrno>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "log/UDebugHelper.h"
#include "log/ULog.h"
#include "text/UBlockTextReader.h"
#include "text/UCharsetUtil.h"
#include "text/UFileLineCountCache.h"
#include "text/UStringUtil.h"

#ifndef VELMORA_VERSION_MAJOR
#define VELMORA_VERSION_MAJOR 0
#define VELMORA_VERSION_MINOR 0
#define VELMORA_VERSION_PATCH 0
#define VELMORA_VERSION_BUILD 0
#endif

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/tmp";
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    return HomeFolder() + "/.config";
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::system_error FileError(int error, const char* what, const std::string& fileName) {
    return std::system_error(error, std::generic_category(),
                             std::string(what) + " \"" + fileName + "\"");
}

// Up to maxBytes of the file from offset on; fewer at its end.
std::string ReadFileRange(const std::string& fileName, std::uint64_t offset, std::size_t maxBytes) {
    FilePtr file(std::fopen(fileName.c_str(), "rbe"));
    if (!file) throw FileError(errno, "Cannot open file", fileName);
    const int fd = ::fileno(file.get());
    std::string bytes(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        ssize_t r =
            ::pread(fd, bytes.data() + got, maxBytes - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw FileError(errno, "Cannot read file", fileName);
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    bytes.resize(got);
    return bytes;
}

void WriteBytes(const std::string& fileName, const char* mode, std::string_view text) {
    FilePtr file(std::fopen(fileName.c_str(), mode));
    if (!file) throw FileError(errno, "Cannot create file", fileName);
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
              std::fputc('\n', file.get()) != EOF;
    std::FILE* f = file.release();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) throw FileError(errno ? errno : EIO, "Cannot write file", fileName);
}

// Splits at CR, LF or CR LF; a break at the very end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t brk = text.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, brk - start));
        start = brk + 1;
        if (text[brk] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

constexpr std::string_view kElision = "\r\n\r\n...\r\n\r\n\r\n";
constexpr std::size_t kPreviewChars = 100000;
constexpr std::uint64_t kPreviewTailBytes = 1048576;

// The first maxChars characters of the file (without its byte-order mark), read
// from no more bytes than those characters can take: a one-line file may be
// gigabytes long. Decoded in the detected encoding like the lines of the
// preview, so that a UTF-16 file without a mark does not show as NULs.
std::string LeadingText(const std::string& fileName, std::size_t maxChars) {
    std::string bytes = ReadFileRange(fileName, 0, kBomUtf8.size() + 4 * maxChars);
    std::string bom = BomOfFirstBytes(bytes);
    std::string text;
    TTextDecoder decoder(EncodingOfName(DetectEncoding(fileName)));
    // Not final: a character cut by the end of the range is held back instead of
    // spoiling the whole range.
    decoder.Decode(std::string_view(bytes).substr(bom.size()), false, text);
    return std::string(Utf8Prefix(text, maxChars));
}

// The first n lines, right-trimmed, each followed by CR LF.
std::string FirstLines(const std::string& fileName, std::int64_t n) {
    TBlockTextReader reader;
    reader.SetEncodingWarnings(false);  // the loader that reads the file names its faults
    reader.Open(fileName);
    reader.SetEncodingName(DetectEncoding(fileName));
    std::string text;
    for (std::int64_t i = 0; i < n && reader.HasNext(); ++i) {
        reader.ReadLine();
        text.append(TrimRightView(reader.CurrentLine()));
        text.append("\r\n");
    }
    return text;
}

// The last n lines of the file, taken from its last MiB, each followed by CR LF;
// that tail text itself when it holds n lines or fewer. The tail is decoded in
// the file's encoding from the first whole character on, up to a NUL.
std::string LastLines(const std::string& fileName, std::int64_t n) {
    const std::uint64_t size = GetFileSize(fileName);
    const std::string encodingName = DetectEncoding(fileName);
    const TTextEncoding encoding = EncodingOfName(encodingName);
    const bool utf16 = encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
    std::uint64_t offset = size > kPreviewTailBytes ? size - kPreviewTailBytes : 0;
    if (utf16 && offset % 2 != 0) ++offset;
    std::string bytes = ReadFileRange(fileName, offset, static_cast<std::size_t>(size - offset));
    std::string_view raw = bytes;
    if (offset == 0) {
        raw.remove_prefix(BomOfFirstBytes(raw).size());
    } else if (utf16) {
        // Skip the low half of a surrogate pair cut by the start of the tail.
        if (raw.size() >= 2) {
            auto hi = static_cast<unsigned char>(raw[encoding == TTextEncoding::Utf16BE ? 0 : 1]);
            if (hi >= 0xDC && hi <= 0xDF) raw.remove_prefix(2);
        }
    } else {
        for (int k = 0;
             k < 3 && !raw.empty() && (static_cast<unsigned char>(raw[0]) & 0xC0) == 0x80; ++k)
            raw.remove_prefix(1);
    }
    std::string text = DecodeText(raw, encodingName);
    if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

    std::vector<std::string_view> lines = SplitLines(text);
    if (static_cast<std::int64_t>(lines.size()) <= n) return text;
    std::string result;
    for (std::size_t i = lines.size() - static_cast<std::size_t>(n); i < lines.size(); ++i) {
        result.append(lines[i]);
        result.append("\r\n");
    }
    return result;
}

}  // namespace

bool ForceFolders(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::string AppDataFolder(const std::string& subfolderName) {
    std::string folder = WithSlash(WithSlash(ConfigHome()) + subfolderName);
    if (!ForceFolders(folder)) throw std::runtime_error("Cannot create \"" + folder + "\"");
    return folder;
}

std::string DocumentsFolder() {
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    if (xdg && *xdg) return WithSlash(xdg);
    std::ifstream dirs(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
        if (!value.empty()) return WithSlash(value);
    }
    return HomeFolder() + "/Documents/";
}

std::string ExceptionLogPath(const std::string& subfolderName) {
    return AppDataFolder(subfolderName) + "exception.log";
}

std::string SystemLanguageName() {
    static const std::map<std::string, std::string> languages = {
        {"en", "English"},   {"de", "German"},  {"fr", "French"},     {"es", "Spanish"},
        {"it", "Italian"},   {"nl", "Dutch"},   {"pt", "Portuguese"}, {"ru", "Russian"},
        {"pl", "Polish"},    {"sv", "Swedish"}, {"fi", "Finnish"},    {"da", "Danish"},
        {"nb", "Norwegian"}, {"cs", "Czech"},   {"hu", "Hungarian"},  {"tr", "Turkish"},
        {"ja", "Japanese"},  {"zh", "Chinese"}, {"ko", "Korean"},     {"el", "Greek"},
    };
    std::string locale;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return "English";
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    std::string region;
    std::size_t us = locale.find('_');
    if (us != std::string::npos)
        region = locale.substr(us + 1, locale.find_first_of(".@", us) - us - 1);
    auto it = languages.find(code);
    std::string name = it != languages.end() ? it->second : code;
    if (!region.empty()) name += " (" + region + ")";
    return name;
}

std::string LocaleDecimalSeparator() {
    // The user's locale does not change while we run, and asking costs a
    // locale load each time.
    static const std::string separator = [] {
        // Read without touching the process-wide locale, which stays "C" for
        // numbers so that nothing parses through it by accident.
        locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
        if (user == static_cast<locale_t>(0)) return std::string(".");
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        std::string sep = radix && *radix ? radix : ".";
        freelocale(user);
        return sep;
    }();
    return separator;
}

std::uint64_t GetFileSize(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::string ByteSizeText(std::uint64_t size, std::string_view decimalSeparator) {
    std::string text;
    if (size < 1024)
        return fmt::format("{} Bytes", size);
    else if (size <= 1048575)
        text = fmt::format("{:.3f} KB", static_cast<double>(size) / 1024.0);
    else if (size > 1073741823)
        text = fmt::format("{:8.3f} GB", static_cast<double>(size) / 1073741824.0);
    else
        text = fmt::format("{:.3f} MB", static_cast<double>(size) / 1048576.0);
    std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimalSeparator);
    return text;
}

std::string FileSizeText(const std::string& fileName, std::string_view decimalSeparator) {
    return ByteSizeText(GetFileSize(fileName), decimalSeparator);
}

std::string FilePreviewText(const std::string& fileName, std::int64_t lineCount) {
    if (lineCount <= 2 && GetFileSize(fileName) >= kPreviewChars + 1)
        return LeadingText(fileName, kPreviewChars) + std::string(kElision);
    if (lineCount > 100)
        return FirstLines(fileName, 80) + std::string(kElision) + LastLines(fileName, 20);
    return FirstLines(fileName, 100);
}

std::chrono::system_clock::time_point FileModifiedTime(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return {};
    auto since =
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

std::string ReadWholeText(const std::string& fileName) {
    std::string bytes = ReadFileRange(fileName, 0, static_cast<std::size_t>(GetFileSize(fileName)));
    std::string bom = BomOfFirstBytes(bytes);
    return DecodeText(std::string_view(bytes).substr(bom.size()), EncodingNameOfBom(bom));
}

std::string ExpandHome(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (path.rfind("~/", 0) != 0 || !home || !*home) return path;
    return home + path.substr(1);
}

std::string FileBaseName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

void WriteTextFile(std::string_view text, const std::string& fileName) {
    WriteBytes(fileName, "wbe", text);
}

std::string TryWriteTextFile(const std::string& fileName) {
    FilePtr file(std::fopen(fileName.c_str(), "wbe"));
    if (!file) return FileError(errno, "Cannot create file", fileName).what();
    std::FILE* f = file.release();
    if (std::fclose(f) != 0) return FileError(errno, "Cannot write file", fileName).what();
    return {};
}

void AppendTextLine(std::string_view text, const std::string& fileName) {
    WriteBytes(fileName, "abe", text);
}

namespace {

// Renames without replacing: 0, or the errno of the failure (EEXIST when the
// target is taken).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link fails on a taken name too.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    if (unlink(from.c_str()) != 0) {
        int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

// Copies without replacing, then removes the original.
int CopyNoReplaceAndRemove(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec))
        return ec ? ec.value() : EEXIST;
    if (unlink(from.c_str()) != 0) {
        int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

}  // namespace

std::string NumberedName(const std::string& path, int n) {
    if (n == 0) return path;
    std::filesystem::path p(path);
    std::string name = p.stem().string() + "." + std::to_string(n) + p.extension().string();
    return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

bool TFileNameClaim::TryClaim(const std::string& path) {
    namespace fs = std::filesystem;
    Release();
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // Made once per process: a folder run claims a name for every file.
    static const fs::path folder = [] {
        std::error_code error;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        fs::path path = runtime && *runtime ? fs::path(runtime) / "velmora"
                                            : fs::temp_directory_path(error) /
                                                  fmt::format("velmora-{}", ::getuid());
        fs::create_directories(path, error);
        ::chmod(path.c_str(), 0700);
        return path;
    }();
    // Paths can be longer than a file name may be: the claim is named by a hash.
    fs::path lock =
        folder / fmt::format("{:016x}.claim", std::hash<std::string>{}(absolute.string()));
    // A holder removes the file when it releases it: a lock won on a file
    // already removed (opened before its holder let go) is no claim, and the
    // name is tried again on the file that now stands there.
    for (;;) {
        int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(lock.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            lockPath_ = lock.string();
            return true;
        }
        ::close(fd);
    }
}

void TFileNameClaim::Release() {
    if (fd_ < 0) return;
    // Removed while still locked, so that no one claims the file in between.
    ::unlink(lockPath_.c_str());
    ::close(fd_);  // ends the lock
    fd_ = -1;
    lockPath_.clear();
}

TMovedFile MoveFileInto(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    std::string name = fs::path(path).filename().string();
    TMovedFile moved;
    for (int n = 0; n < 10000; ++n) {
        moved.target = (fs::path(folder) / NumberedName(name, n)).string();
        int error = RenameNoReplace(path, moved.target);
        if (error == EXDEV) error = CopyNoReplaceAndRemove(path, moved.target);
        if (error == 0) {
            moved.renamed = n > 0;
            return moved;
        }
        if (error != EEXIST) {
            moved.error = std::generic_category().message(error);
            return moved;
        }
    }
    moved.error = "every numbered name is taken";
    return moved;
}

std::string FileVersionText(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        int error = errno;
        return fmt::format("GetFileVersionInfo failed: ({}) {}", error,
                           std::generic_category().message(error));
    }
    return fmt::format("v{}.{}.{} build {}", VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR,
                       VELMORA_VERSION_PATCH, VELMORA_VERSION_BUILD);
}

bool IsPortListening(int port) {
    constexpr std::string_view kListen = "0A";  // TCP_LISTEN in /proc/net/tcp*
    bool readAny = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        if (!in) continue;
        readAny = true;
        std::string line;
        std::getline(in, line);  // column titles
        while (std::getline(in, line)) {
            // "  sl  local_address rem_address   st ...", addresses as HEXIP:HEXPORT
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            if (!(fields >> slot >> local >> remote >> state)) continue;
            std::size_t colon = local.rfind(':');
            if (colon == std::string::npos || state != kListen) continue;
            if (std::strtol(local.c_str() + colon + 1, nullptr, 16) == port) return true;
        }
    }
    if (readAny) return false;

    int raw = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (raw < 0) return false;
    int yes = 1;
    // Lets a port in TIME_WAIT count as free; a listening one still refuses.
    ::setsockopt(raw, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool taken = ::bind(raw, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                 errno == EADDRINUSE;
    ::close(raw);
    return taken;
}

bool DescribeFileInLog(const std::string& fileName, bool withLineCount, bool withPreview) {
    // Marked before it is described, so that a second thread does not describe
    // it too; a file whose description fails half-way is not described again.
    if (!TDebugHelper::MarkReported(fileName)) return false;
    TLogger& log = TLog::Global();
    log.Debug(fileName);
    log.Debug(FileSizeText(fileName, LocaleDecimalSeparator()));
    std::int64_t lineCount = 0;
    if (withLineCount || withPreview) lineCount = TFileLineCountCache::GetLineCount(fileName);
    if (withLineCount) log.Debug(fmt::format("{} lines", lineCount));
    if (withPreview) log.Debug(FilePreviewText(fileName, lineCount));
    return true;
}

}  // namespace velmora
