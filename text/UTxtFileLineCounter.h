#pragma once
// Counting the lines of a text file on its raw bytes, without decoding.

#include <cstdint>
#include <string>

namespace velmora {

// Counts lines the way the block reader delivers them for files without NULs:
// every LF, CR LF or lone CR is a break (for UTF-16 files those code units at
// even offsets), and a last line without a break counts too. A final NUL byte
// right after a break, or a file of one NUL byte, adds no line; nor does a file
// holding only a byte-order mark. The encoding comes from DetectEncoding.
//
// The file is read through a 128 KiB buffer, which stays in the CPU cache
// between the read and the scan; with 64 MiB chunks every byte would travel to
// main memory and back, and counting would take twice as long as `wc -l`.
class TTxtFileLineCounter {
public:
    static constexpr std::size_t kChunkSize = 131072;  // bytes per read

    explicit TTxtFileLineCounter(std::string fileName) : fileName_(std::move(fileName)) {}

    // The number of lines; 0 for a file that cannot be opened or read.
    std::int64_t Count() const;

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

// TTxtFileLineCounter(fileName).Count().
std::int64_t CountLines(const std::string& fileName);

}  // namespace velmora
