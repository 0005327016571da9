#include "text/UBlockTextReader.h"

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

std::system_error FileError(int error, const char* what, const std::string& fileName) {
    return std::system_error(error, std::generic_category(),
                             std::string(what) + " \"" + fileName + "\"");
}

// Reads up to n bytes at offset; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* buffer, std::size_t n, std::uint64_t offset,
                   const std::string& fileName) {
    std::size_t got = 0;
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
    Close();
    memory_.reset();
    inMemory_ = false;
    fileName_ = fileName;
    fileSize_ = 0;
    startPosition_ = 0;
    bom_.clear();
    wholeFileUtf8_ = -1;
    passThrough_ = false;
    encodingWarnings_ = 0;
    warnedStart_ = -1;
    warnedLine_ = 0;
    text_.clear();
    pos_ = 0;

    std::FILE* f = std::fopen(fileName.c_str(), "rbe");
    if (!f) throw FileError(errno, "Cannot open file", fileName);
    file_.reset(f);
    try {
        int fd = ::fileno(f);
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw FileError(errno, "Cannot open file", fileName);
        if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, "Cannot open file", fileName);
        fileSize_ = static_cast<std::uint64_t>(st.st_size);

        char first[3];
        std::size_t got = ReadAt(fd, first, 3, 0, fileName);
        bom_ = BomOfFirstBytes(std::string_view(first, got));

        if (fileSize_ < memoryLimit_) {
            // Small files are read with one call; blocks are then cut from memory.
            memory_ = std::make_unique_for_overwrite<char[]>(fileSize_);
            fileSize_ = ReadAt(fd, memory_.get(), fileSize_, 0, fileName);
            inMemory_ = true;
        }
    } catch (...) {
        file_.reset();
        memory_.reset();
        fileSize_ = 0;
        throw;
    }
    SetEncodingName(kEncodingAutoDetect);
    Reset();
}

void TBlockTextReader::SetEncodingName(std::string_view name) {
    if (name.empty() || name == kEncodingAutoDetect)
        encodingName_ = EncodingNameOfBom(bom_);
    else
        encodingName_ = std::string(name);
    decoder_ = TTextDecoder(EncodingOfName(encodingName_));
    // A file in memory that is valid UTF-8 is its own text: lines are cut
    // straight from it, without a decoded copy (a line as long as the file
    // then costs one copy, not three). Only before reading starts.
    const TTextEncoding encoding = decoder_.Encoding();
    const bool eightBit = encoding == TTextEncoding::Utf8 || encoding == TTextEncoding::Ansi;
    const bool untouched =
        text_.empty() && pos_ == 0 && streamPos_ == static_cast<std::uint64_t>(startPosition_);
    passThrough_ = inMemory_ && eightBit && untouched && WholeFileIsUtf8();
    // A file in memory is judged whole: UTF-8 anywhere makes its faults faults.
    if (inMemory_ && !passThrough_ && encoding == TTextEncoding::Utf8)
        decoder_.DecideUtf8(std::string_view(memory_.get(), fileSize_));
    TLog::Global().Debug("BlockTextReader EncodingName " + encodingName_);
}

bool TBlockTextReader::WholeFileIsUtf8() {
    if (wholeFileUtf8_ < 0)
        wholeFileUtf8_ = IsValidUtf8(std::string_view(memory_.get(), fileSize_)) ? 1 : 0;
    return wholeFileUtf8_ == 1;
}

void TBlockTextReader::SetStartPosition(std::int64_t position) {
    startPosition_ = std::max<std::int64_t>(position, 0);
    Reset();
}

void TBlockTextReader::Reset() {
    streamPos_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(startPosition_), fileSize_);
    ended_ = false;
    text_.clear();
    view_ = {};
    pos_ = 0;
    ForgetSearches();
    decoder_.Reset();
    replaced_.clear();
    replacedNext_ = 0;
    lineNo_ = 0;
    currentLine_.clear();
    line_ = {};
    lineCopied_ = true;
}

void TBlockTextReader::Close() {
    file_.reset();
}

bool TBlockTextReader::BytesLeft() const {
    return !ended_ && streamPos_ < fileSize_ && (inMemory_ || file_);
}

bool TBlockTextReader::HasNext() {
    while (pos_ >= Text().size()) {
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
            const std::string_view text = Text();
            if (brk == cr && brk + 1 == text.size() && BytesLeft()) {
                LoadBlock();
                continue;
            }
            std::size_t next = brk + 1;
            if (brk == cr && next < text.size() && text[next] == '\n') ++next;
            lineBreak_ = brk == lf ? "\n" : next > brk + 1 ? "\r\n" : "\r";
            Deliver(brk, next);
            return;
        }
        if (BytesLeft()) {
            LoadBlock();
            continue;
        }
        // The last line of the file has no break; past it the line is empty.
        lineBreak_ = "";
        Deliver(Text().size(), Text().size());
        return;
    }
}

const std::string& TBlockTextReader::CurrentLine() const {
    if (!lineCopied_) {
        currentLine_.assign(line_);
        lineCopied_ = true;
    }
    return currentLine_;
}

void TBlockTextReader::Deliver(std::size_t end, std::size_t next) {
    bool replaced = false;
    while (replacedNext_ < replaced_.size() && replaced_[replacedNext_] < end) {
        replaced = true;
        ++replacedNext_;
    }
    if (!passThrough_ && pos_ == 0 && end > kBlockSize) {
        // A line longer than a block fills text_ on its own: it is handed
        // over as it is instead of copied, and text_ keeps what follows it.
        std::string rest(text_, next);
        text_.resize(end);
        currentLine_.swap(text_);
        text_.swap(rest);
        DropDelivered(next);
        line_ = currentLine_;
        lineCopied_ = true;
    } else if (passThrough_) {
        line_ = view_.substr(pos_, end - pos_);
        lineCopied_ = false;
        pos_ = next;
    } else {
        currentLine_.assign(text_, pos_, end - pos_);
        line_ = currentLine_;
        lineCopied_ = true;
        pos_ = next;
    }
    if (!replaced || !encodingWarningsOn_ || encodingWarnings_ > kMaxEncodingWarnings) return;
    if (startPosition_ == warnedStart_ && lineNo_ <= warnedLine_)
        return;  // read again after a Reset
    warnedStart_ = startPosition_;
    warnedLine_ = lineNo_;
    std::string text;
    if (++encodingWarnings_ > kMaxEncodingWarnings) {
        text = "Invalid UTF-8 in \"" + fileName_ + "\" on more lines; only the first " +
               std::to_string(kMaxEncodingWarnings) + " are named.";
    } else {
        std::string where = "line " + std::to_string(lineNo_);
        if (startPosition_ > 0) where += " after byte " + std::to_string(startPosition_);
        text = "Invalid UTF-8 in \"" + fileName_ + "\" at " + where + ": replaced by U+FFFD.";
    }
    TLog::Global().Log(TLogLevel::Warn, text);
    TLog::CmdLine().Log(TLogLevel::Warn, text);
}

std::size_t TBlockTextReader::FindNext(char c, std::size_t& found, std::size_t& scannedTo) {
    if (found != npos && found >= pos_) return found;
    // A stale hit lies before pos_, and so does everything searched up to it.
    std::size_t start = found == npos ? std::max(pos_, scannedTo) : pos_;
    const std::string_view text = Text();
    const void* hit = nullptr;
    if (start < text.size()) hit = std::memchr(text.data() + start, c, text.size() - start);
    if (hit) {
        found = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    } else {
        found = npos;
        scannedTo = text.size();
    }
    return found;
}

void TBlockTextReader::ForgetSearches() {
    nextLf_ = npos;
    lfScanned_ = 0;
    nextCr_ = npos;
    crScanned_ = 0;
}

void TBlockTextReader::DropDelivered(std::size_t cut) {
    pos_ = 0;
    replaced_.erase(replaced_.begin(),
                    replaced_.begin() + static_cast<std::ptrdiff_t>(replacedNext_));
    replacedNext_ = 0;
    for (auto& offset : replaced_) offset -= cut;
    for (auto [found, scanned] : {std::pair{&nextLf_, &lfScanned_}, {&nextCr_, &crScanned_}}) {
        if (*found != npos) {
            *found = *found >= cut ? *found - cut : npos;
            if (*found == npos) *scanned = 0;
        }
        *scanned = *scanned > cut ? *scanned - cut : 0;
    }
}

void TBlockTextReader::LoadBlock() {
    if (passThrough_) {
        // The whole rest of the file at once: it is the text.
        if (!BytesLeft()) return;
        std::string_view all(memory_.get() + streamPos_, fileSize_ - streamPos_);
        if (streamPos_ == 0 && all.substr(0, kBomUtf8.size()) == kBomUtf8)
            all.remove_prefix(kBomUtf8.size());
        if (const void* nul = std::memchr(all.data(), '\0', all.size())) {
            all =
                all.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - all.data()));
            ended_ = true;
        }
        view_ = all;
        streamPos_ = fileSize_;
        return;
    }
    if (pos_ > 0) {
        // Keep only the part not yet delivered, so that text_ holds one block
        // plus the line being completed.
        const std::size_t cut = pos_;
        text_.erase(0, cut);
        DropDelivered(cut);
    }
    if (!BytesLeft()) return;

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
    const bool final = streamPos_ >= fileSize_;

    const std::size_t before = text_.size();
    decoder_.Decode(chunk, final, text_);
    std::vector<std::size_t> replaced = decoder_.TakeReplacements();
    if (atFileStart && std::string_view(text_).substr(before, 3) == kBomUtf8) {
        text_.erase(before, kBomUtf8.size());
        for (auto& offset : replaced) offset -= kBomUtf8.size();  // all lie after the mark
    }
    if (const void* nul = std::memchr(text_.data() + before, '\0', text_.size() - before)) {
        text_.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text_.data()));
        ended_ = true;
    }
    for (std::size_t offset : replaced)
        if (offset < text_.size()) replaced_.push_back(offset);
}

}  // namespace velmora
