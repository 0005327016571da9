#pragma once
// Line reader for text files of any size, decoding one block at a time.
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

#include "rdf/text/UCharsetUtil.h"

namespace velmora {

class TBlockTextReader {
public:
    // Bytes decoded per block.
    static constexpr std::size_t kBlockSize = 4194304;
    // Files of this size and above are streamed instead of read into memory.
    static constexpr std::uint64_t kMemoryLimit = 104857600;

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
    const std::string& CurrentLine() const { return currentLine_; }
    // The break that ended that line: "\n", "\r" or "\r\n"; empty for a last
    // line without one. Readers of text that may span lines (long literals)
    // keep the break as it was.
    std::string_view LineBreak() const { return lineBreak_; }
    // Number of ReadLine calls since Open or Reset.
    std::int64_t LineNo() const { return lineNo_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& EncodingName() const { return encodingName_; }
    // The byte-order mark read at Open (empty when there is none).
    const std::string& Bom() const { return bom_; }
    std::uint64_t FileSize() const { return fileSize_; }
    std::int64_t StartPosition() const { return startPosition_; }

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

    std::uint64_t memoryLimit_;  // files at least this large are streamed
    std::string fileName_;
    std::string currentLine_;                      // the line delivered by the last ReadLine
    std::int64_t lineNo_ = 0;                      // ReadLine calls since Open or Reset
    std::string_view lineBreak_;                   // a literal: "\n", "\r", "\r\n" or ""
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
    std::size_t pos_ = 0;                     // start of the next line in text_
    std::size_t nextLf_ = std::string::npos;  // last result of FindNext('\n')
    std::size_t lfScanned_ = 0;               // while nextLf_ is npos: text_ up to here holds no LF
    std::size_t nextCr_ = std::string::npos;  // last result of FindNext('\r')
    std::size_t crScanned_ = 0;               // likewise for CR
};

}  // namespace velmora
