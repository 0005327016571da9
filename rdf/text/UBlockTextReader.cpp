/*
 * Reads a text file as lines by decoding it one block at a time into text_ and cutting lines at
 * CR, LF or CR LF. Open reads the byte-order mark and, below memoryLimit_, the whole file into
 * memory_. LoadBlock takes up to kBlockSize bytes per call, from memory_ or through pread, drops
 * the text already delivered and appends what decoder_ produces. ReadLine takes the nearer of the
 * next LF and the next CR through FindNext, which caches each character's last hit and how far it
 * has searched, so that a line spanning many blocks is not scanned again from its start.
 * SetStartPosition rewinds through Reset.
 */
#include "rdf/text/UBlockTextReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "log/ULog.h"

namespace velmora {

namespace {

constexpr std::size_t npos = std::string::npos;

// The message reads like: Cannot open file "name", with errno carried in the generic category.
std::system_error FileError(int error, const char* what, const std::string& fileName) {
    return std::system_error(error, std::generic_category(),
                             std::string(what) + " \"" + fileName + "\"");
}

// Reads up to n bytes at offset; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* buffer, std::size_t n, std::uint64_t offset,
                   const std::string& fileName) {
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so the loop continues until n bytes arrive,
    // retrying on EINTR; a return of 0 means end of file and ends the loop with a short count.
    while (got < n) {
        ssize_t r = ::pread(fd, buffer + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, "Cannot read file", fileName);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

}  // namespace

void TBlockTextReader::Open(const std::string& fileName) {
    // The state of any earlier file is cleared first, so that a failing open leaves nothing of it
    // behind.
    Close();
    memory_.reset();
    inMemory_ = false;
    fileName_ = fileName;
    fileSize_ = 0;
    startPosition_ = 0;
    bom_.clear();

    std::FILE* f = std::fopen(fileName.c_str(), "rbe");
    if (!f) throw FileError(errno, "Cannot open file", fileName);
    file_.reset(f);
    try {
        int fd = ::fileno(f);
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw FileError(errno, "Cannot open file", fileName);
        // Opening a directory for reading can succeed, so a directory is refused here with EISDIR.
        if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, "Cannot open file", fileName);
        fileSize_ = static_cast<std::uint64_t>(st.st_size);

        char first[3];
        // Up to three bytes are read; a file of fewer than two bytes gives no byte-order mark.
        std::size_t got = ReadAt(fd, first, 3, 0, fileName);
        bom_ = BomOfFirstBytes(std::string_view(first, got));

        // The test is strict: a file exactly as large as memoryLimit_ is streamed, not read into
        // memory.
        if (fileSize_ < memoryLimit_) {
            // Small files are read with one call; blocks are then cut from memory.
            memory_ = std::make_unique_for_overwrite<char[]>(fileSize_);
            // fileSize_ becomes the count actually read, in case the file is shorter than fstat
            // reported.
            fileSize_ = ReadAt(fd, memory_.get(), fileSize_, 0, fileName);
            inMemory_ = true;
        }
    } catch (...) {
        file_.reset();
        memory_.reset();
        fileSize_ = 0;
        throw;
    }
    // Each Open restarts with the encoding named by the mark just read, then rewinds to the start.
    SetEncodingName(kEncodingAutoDetect);
    Reset();
}

void TBlockTextReader::SetEncodingName(std::string_view name) {
    if (name.empty() || name == kEncodingAutoDetect)
        encodingName_ = EncodingNameOfBom(bom_);
    else
        encodingName_ = std::string(name);
    // A fresh decoder replaces the old one, dropping any bytes the old one held back.
    decoder_ = TTextDecoder(EncodingOfName(encodingName_));
    TLog::Global().Debug("BlockTextReader EncodingName " + encodingName_);
}

void TBlockTextReader::SetStartPosition(std::int64_t position) {
    // A negative position becomes 0; one past the end is limited later, in Reset.
    startPosition_ = std::max<std::int64_t>(position, 0);
    Reset();
}

void TBlockTextReader::Reset() {
    // Example: start position 500 in a 300-byte file gives streamPos_ 300, so BytesLeft is false
    // and HasNext reports no line.
    streamPos_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(startPosition_), fileSize_);
    ended_ = false;
    text_.clear();
    pos_ = 0;
    ForgetSearches();
    decoder_.Reset();
    lineNo_ = 0;
    currentLine_.clear();
}

void TBlockTextReader::Close() {
    file_.reset();
}

bool TBlockTextReader::BytesLeft() const {
    // After Close a streamed file reports no bytes left, while a file held in memory_ keeps
    // reading.
    return !ended_ && streamPos_ < fileSize_ && (inMemory_ || file_);
}

bool TBlockTextReader::HasNext() {
    // One LoadBlock may add no text at all, for example when a block decodes to nothing but a
    // stripped mark or to bytes the decoder holds back, so loading repeats until text appears or
    // the bytes run out.
    while (pos_ >= text_.size()) {
        if (!BytesLeft()) return false;
        LoadBlock();
    }
    return true;
}

void TBlockTextReader::ReadLine() {
    ++lineNo_;
    for (;;) {
        std::size_t lf = FindNext('\n', nextLf_, lfScanned_);
        std::size_t cr = FindNext('\r', nextCr_, crScanned_);
        std::size_t brk = std::min(lf, cr);
        if (brk != npos) {
            // A CR closing the decoded text may be the first half of a CR LF pair
            // whose LF is still in the file.
            if (brk == cr && brk + 1 == text_.size() && BytesLeft()) {
                LoadBlock();
                continue;
            }
            currentLine_.assign(text_, pos_, brk - pos_);
            pos_ = brk + 1;
            lineBreak_ = brk == lf ? "\n" : "\r";
            // A CR followed directly by LF is consumed as one break.
            if (brk == cr && pos_ < text_.size() && text_[pos_] == '\n') {
                ++pos_;
                lineBreak_ = "\r\n";
            }
            return;
        }
        if (BytesLeft()) {
            LoadBlock();
            continue;
        }
        // The last line of the file has no break; past it the line is empty.
        currentLine_.assign(text_, pos_, npos);
        pos_ = text_.size();
        lineBreak_ = "";
        return;
    }
}

std::size_t TBlockTextReader::FindNext(char c, std::size_t& found, std::size_t& scannedTo) {
    if (found != npos && found >= pos_) return found;
    // A stale hit lies before pos_, and so does everything searched up to it.
    std::size_t start = found == npos ? std::max(pos_, scannedTo) : pos_;
    const void* hit = nullptr;
    if (start < text_.size()) hit = std::memchr(text_.data() + start, c, text_.size() - start);
    if (hit) {
        found = static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
    } else {
        found = npos;
        // Records that the whole of text_ holds no c, so later searches start after it.
        scannedTo = text_.size();
    }
    return found;
}

void TBlockTextReader::ForgetSearches() {
    nextLf_ = npos;
    lfScanned_ = 0;
    nextCr_ = npos;
    crScanned_ = 0;
}

void TBlockTextReader::LoadBlock() {
    if (pos_ > 0) {
        // Keep only the part not yet delivered, so that text_ holds one block
        // plus the line being completed.
        const std::size_t cut = pos_;
        // Erasing the delivered prefix moves every index by cut, so cached hits and scan limits
        // are shifted below to match.
        text_.erase(0, cut);
        pos_ = 0;
        for (auto [found, scanned] : {std::pair{&nextLf_, &lfScanned_}, {&nextCr_, &crScanned_}}) {
            if (*found != npos) {
                *found = *found >= cut ? *found - cut : npos;
                if (*found == npos) *scanned = 0;
            }
            *scanned = *scanned > cut ? *scanned - cut : 0;
        }
    }
    if (!BytesLeft()) return;

    // The mark is stripped only from a block read at byte offset 0; with a start position above 0
    // nothing is stripped.
    const bool atFileStart = streamPos_ == 0;
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, fileSize_ - streamPos_));
    std::string_view chunk;
    if (inMemory_) {
        chunk = std::string_view(memory_.get() + streamPos_, n);
    } else {
        bytes_.resize(n);
        std::size_t got = ReadAt(::fileno(file_.get()), bytes_.data(), n, streamPos_, fileName_);
        if (got < n) fileSize_ = streamPos_ + got;  // the file shrank while being read
        chunk = std::string_view(bytes_.data(), got);
    }
    streamPos_ += chunk.size();
    // final tells the decoder to emit, rather than hold back, an incomplete character at the end.
    const bool final = streamPos_ >= fileSize_;

    const std::size_t before = text_.size();
    decoder_.Decode(chunk, final, text_);
    // The test is on decoded text, so anything that decodes to kBomUtf8 at the file start is
    // removed, whatever the input encoding.
    if (atFileStart && std::string_view(text_).substr(before, 3) == kBomUtf8)
        text_.erase(before, kBomUtf8.size());
    // Text is cut at the first NUL, and ended_ stops BytesLeft, so nothing after it is ever read.
    if (const void* nul = std::memchr(text_.data() + before, '\0', text_.size() - before)) {
        text_.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text_.data()));
        ended_ = true;
    }
}

}  // namespace velmora
