#pragma once
// File and folder helpers shared by every subsystem.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Path of the subfolder `subfolderName` of the per-user settings folder
// ($XDG_CONFIG_HOME, default ~/.config), with a trailing "/". Creates it when
// missing; throws std::runtime_error("Cannot create \"<path>\"") when it cannot.
std::string AppDataFolder(const std::string& subfolderName);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR
// line of ~/.config/user-dirs.dirs, else ~/Documents. Not created here.
std::string DocumentsFolder();

// Creates every missing folder level of path. Returns false when it cannot.
bool ForceFolders(const std::string& path);

// AppDataFolder(subfolderName) + "exception.log".
std::string ExceptionLogPath(const std::string& subfolderName);

// Name of the user's language from the C library's locale (LC_MESSAGES/LANG),
// e.g. "English (United States)" for en_US; "C" locales read as "English".
std::string SystemLanguageName();

// Decimal separator of the user's locale (localeconv after setlocale(LC_ALL, "")).
std::string LocaleDecimalSeparator();

// Size of the file in bytes; 0 when it cannot be read.
std::uint64_t GetFileSize(const std::string& fileName);

// A byte count for display: "<n> Bytes" below 1024, then KB and MB with three
// decimals, and GB (right-aligned in eight places) above 1073741823 bytes. The
// decimal separator is passed in, so the text never depends on the global locale.
std::string ByteSizeText(std::uint64_t size, std::string_view decimalSeparator = ".");

// ByteSizeText of the file's size.
std::string FileSizeText(const std::string& fileName, std::string_view decimalSeparator = ".");

// A sample of the file for the log and the source page, lines separated by CR LF.
// lineCount is the file's line count (TFileLineCountCache):
//  - at most 2 lines and at least 100001 bytes: its first 100000 characters, then
//    the elision mark "\r\n\r\n...\r\n\r\n\r\n";
//  - more than 100 lines: the first 80 lines, the elision mark, the last 20 lines;
//  - else the first 100 lines.
// Leading lines are read in the file's detected encoding and right-trimmed. The
// last lines come from the last MiB of the file. Reads never take more than about
// a block of the file into memory. Throws std::system_error naming the path when
// the file cannot be read.
std::string FilePreviewText(const std::string& fileName, std::int64_t lineCount);

// Last-write time of the file; the epoch (a zero time) when it cannot be read.
std::chrono::system_clock::time_point FileModifiedTime(const std::string& fileName);

// The whole file as UTF-8, decoded by its byte-order mark (which is dropped);
// without one it is read as "Ansi". Loads the whole file: meant for small files.
// Throws std::system_error naming the path when it cannot be read.
std::string ReadWholeText(const std::string& fileName);

// The file name without folder and extension; the extension runs from the last
// dot of the name. A name without a dot is returned unchanged.
std::string FileBaseName(std::string_view path);

// The path with a leading "~/" (a shell would have expanded it, but a value
// after "name=" is not expanded by every shell) in the home folder ($HOME).
std::string ExpandHome(const std::string& path);

// Replaces the file with text followed by one line feed. Throws std::system_error
// naming the path when it cannot be written.
void WriteTextFile(std::string_view text, const std::string& fileName);

// Writes an empty file; returns the error message, or an empty text on success.
std::string TryWriteTextFile(const std::string& fileName);

// Appends text and a line feed, creating the file when missing. Throws
// std::system_error naming the path when it cannot be written.
void AppendTextLine(std::string_view text, const std::string& fileName);

// Where MoveFileInto put a file, or why it could not.
struct TMovedFile {
    std::string target;    // the file's new path
    bool renamed = false;  // a file of its name was there: the target is numbered
    std::string error;     // empty when the file was moved
};

// The n-th numbered form of a file's path: "dir/a.ttl" for 0, "dir/a.1.ttl"
// for 1, and so on.
std::string NumberedName(const std::string& path, int n);

// A claim on a file name shared by the processes of this user: while one
// holds it, another's TryClaim of the same name fails. It is an advisory lock
// on a file of the runtime folder named after the path, not on the path
// itself, which may not exist yet or be renamed meanwhile; the claim ends
// with Release, the object, or the process. Release removes that file; one
// left by a process that ended is taken over by the next claim of its name.
class TFileNameClaim {
public:
    TFileNameClaim() = default;
    ~TFileNameClaim() { Release(); }
    TFileNameClaim(const TFileNameClaim&) = delete;
    TFileNameClaim& operator=(const TFileNameClaim&) = delete;

    // Claims `path` (released first if another name is held); false when
    // another holder has it. A name whose claim cannot be made at all (no
    // runtime folder) counts as free.
    bool TryClaim(const std::string& path);
    void Release();
    // The runtime folder's file of the name held; empty when none is.
    const std::string& LockFile() const { return lockPath_; }

private:
    int fd_ = -1;
    std::string lockPath_;  // the runtime folder's file of the name held
};

// Moves a file into a folder under its own name, never over a file that is
// there: then under the first free numbered name ("a.1.ttl", "a.2.ttl", ...).
// Across file systems the file is copied, then removed.
TMovedFile MoveFileInto(const std::string& path, const std::string& folder);

// "v<major>.<minor>.<patch> build <n>" of this program when the file exists (an
// executable carries no version resource here, so the program's own version
// stands for it); "GetFileVersionInfo failed: (<errno>) <message>" otherwise.
std::string FileVersionText(const std::string& fileName);

// Whether a TCP socket listens on the port (any address, IPv4 or IPv6), from
// /proc/net/tcp and /proc/net/tcp6; where those cannot be read, whether
// 127.0.0.1:port is taken.
bool IsPortListening(int port);

// Describes the file in the "Global" log once per process (keyed by its path in
// TDebugHelper): at debug level its path, FileSizeText, the cached line count
// followed by " lines", and FilePreviewText. Returns whether it wrote anything.
bool DescribeFileInLog(const std::string& fileName, bool withLineCount = true,
                       bool withPreview = true);

}  // namespace velmora
