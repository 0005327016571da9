#pragma once
// Line reader for text files of any size, decoding one block at a time.
//
// With the encoding "UTF-8" an invalid byte sequence becomes U+FFFD and the
// "Global" and "cmdline" logs get a warning naming the file and the line
// (the first kMaxEncodingWarnings lines of a file; then one line saying there
// are more). A file read into memory is judged whole: one that is UTF-8
// nowhere is read as Windows-1252 instead.
//
// Lines end at CR, LF or CR LF; a break at the very end of the file adds no
// empty line. The text ends at the first NUL character. Memory stays bounded by
// one block (4 MiB of bytes and its decoded text) plus the line being read, so a
// line longer than a block, a CR LF pair or a character cut by a block boundary
// is still delivered once and whole. Files below 100 MiB are read into memory
// once at Open; larger ones are read block by block from the file.
//
// Typical use:
//   TBlockTextReader reader;
//   reader.Open(path);                 // throws when the file cannot be opened
//   reader.SetEncodingName("UTF-8");   // optional; default from the byte-order mark
//   while (reader.HasNext()) { reader.ReadLine(); Use(reader.CurrentLine()); }
//
// Not thread-safe.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/UCharsetUtil.h"

namespace velmora {

class TBlockTextReader {
public:
    // Bytes decoded per block.
    static constexpr std::size_t kBlockSize = 4194304;
    // Files of this size and above are streamed instead of read into memory.
    static constexpr std::uint64_t kMemoryLimit = 104857600;
    // Lines with invalid UTF-8 named in the log, per file.
    static constexpr int kMaxEncodingWarnings = 10;

    // memoryLimit: files of this size and above are streamed; tests lower it to
    // reach the streaming path with small files.
    explicit TBlockTextReader(std::uint64_t memoryLimit = kMemoryLimit)
        : memoryLimit_(memoryLimit) {}
    ~TBlockTextReader() = default;
    TBlockTextReader(const TBlockTextReader&) = delete;
    TBlockTextReader& operator=(const TBlockTextReader&) = delete;

    // Opens the file and rewinds to its start with the encoding named by its
    // byte-order mark ("Ansi" without one). Any file opened before is closed.
    // Throws std::system_error whose message names the path when the file cannot
    // be opened or read; the reader then holds no file.
    void Open(const std::string& fileName);

    // "Auto Detect" or an empty name picks the name derived from the byte-order
    // mark read at Open; any other name is used as it is (unknown names decode
    // as "Ansi"). Takes effect from the next block read; call it before reading.
    void SetEncodingName(std::string_view name);

    // Whether invalid UTF-8 is named in the logs (on by default; off for a
    // reader that only shows a file's first lines in the diagnostic log).
    void SetEncodingWarnings(bool on) { encodingWarningsOn_ = on; }

    // Byte offset where reading starts, and where Reset rewinds to. Rewinds there
    // at once (as Reset does). For UTF-16 it must be even and fall on a character.
    void SetStartPosition(std::int64_t position);

    // Rewinds to the start position and forgets the lines read so far.
    void Reset();

    // Whether ReadLine has a line to deliver. May read the next block to find
    // out, so that a file holding nothing but a byte-order mark or a NUL reports
    // no line at all.
    bool HasNext();

    // Moves to the next line; CurrentLine is empty once the lines are exhausted.
    // LineNo counts every call. Throws std::system_error when the file cannot be
    // read.
    void ReadLine();

    // Frees the file. A file that was read into memory can still be read.
    void Close();

    // The line delivered by the last ReadLine, without its line break.
    const std::string& CurrentLine() const;
    // The same line without a copy: valid until the next ReadLine, Reset or
    // Open. For a file read into memory that is valid UTF-8 it points into the
    // file's bytes, so that a line as long as the file costs no second copy
    // (CurrentLine makes that copy the first time it is asked).
    std::string_view CurrentLineView() const { return line_; }
    // The break that ended that line: "\n", "\r" or "\r\n"; empty for a last
    // line without one. Readers of text that may span lines (long literals)
    // keep the break as it was.
    std::string_view LineBreak() const { return lineBreak_; }
    // Number of ReadLine calls since Open or Reset.
    std::int64_t LineNo() const { return lineNo_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& EncodingName() const { return encodingName_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    bool BytesLeft() const;
    // Decodes the next block and appends it to text_, after dropping the part of
    // text_ already delivered.
    void LoadBlock();
    // Index of the next c at or after pos_ in text_, or npos; remembers what it
    // scanned so that no byte of text_ is searched twice for the same character.
    std::size_t FindNext(char c, std::size_t& found, std::size_t& scannedTo);
    void ForgetSearches();
    // Delivers text [pos_, end) as the current line and moves to next,
    // warning when the decoder replaced invalid bytes in it.
    void Deliver(std::size_t end, std::size_t next);
    // After the first `cut` bytes of text_ went: positions follow.
    void DropDelivered(std::size_t cut);
    // The text not yet delivered starts at pos_ in it.
    std::string_view Text() const { return passThrough_ ? view_ : std::string_view(text_); }
    bool WholeFileIsUtf8();

    std::uint64_t memoryLimit_;  // files at least this large are streamed
    std::string fileName_;
    mutable std::string currentLine_;  // the line delivered by the last ReadLine, once copied
    std::string_view line_;            // that line, in currentLine_ or in memory_
    mutable bool lineCopied_ = true;   // currentLine_ holds line_
    std::int64_t lineNo_ = 0;          // ReadLine calls since Open or Reset
    std::string_view lineBreak_;       // a literal: "\n", "\r", "\r\n" or ""
    std::unique_ptr<std::FILE, FileCloser> file_;  // open from Open until Close
    std::unique_ptr<char[]> memory_;               // the whole file, when smaller than kMemoryLimit
    bool inMemory_ = false;                        // reads are served from memory_
    std::uint64_t fileSize_ = 0;
    std::int64_t startPosition_ = 0;  // where Reset rewinds to
    std::uint64_t streamPos_ = 0;     // offset of the next byte to decode
    bool ended_ = false;              // a NUL ended the text: nothing more is read
    std::string encodingName_;
    std::string bom_;                         // as read at Open
    TTextDecoder decoder_;                    // chosen from encodingName_
    std::string bytes_;                       // raw bytes of the current block (file reads only)
    std::string text_;                        // decoded text not yet delivered starts at pos_
    std::string_view view_;                   // the text in memory_ itself, when passThrough_
    bool passThrough_ = false;                // the file in memory is valid UTF-8: no decoding
    int wholeFileUtf8_ = -1;                  // whether it is: -1 not yet known
    std::size_t pos_ = 0;                     // start of the next line in text_
    std::size_t nextLf_ = std::string::npos;  // last result of FindNext('\n')
    std::size_t lfScanned_ = 0;               // while nextLf_ is npos: text_ up to here holds no LF
    std::size_t nextCr_ = std::string::npos;  // last result of FindNext('\r')
    std::size_t crScanned_ = 0;               // likewise for CR
    std::vector<std::size_t>
        replaced_;                    // offsets in text_ of U+FFFD put in by the decoder, ascending
    std::size_t replacedNext_ = 0;    // first entry of replaced_ not yet passed
    bool encodingWarningsOn_ = true;  // see SetEncodingWarnings
    int encodingWarnings_ = 0;        // lines named in the log for this file
    std::int64_t warnedStart_ = -1;   // a Reset reads the same lines again: those named stay named
    std::int64_t warnedLine_ = 0;     // up to this line from that start position
};

}  // namespace velmora
