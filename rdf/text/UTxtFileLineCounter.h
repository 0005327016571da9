#pragma once
// Counting the lines of a text file on its raw bytes, without decoding.

#include <cstdint>
#include <string>

namespace velmora {

// Counts lines the way the block reader delivers them for files without NULs:
// every LF, CR LF or lone CR is a break (for UTF-16 files those code units at
// even offsets), and a last line without a break counts too. A final NUL byte
// right after a break, or a file of one NUL byte, adds no line; nor does a file
// holding only a byte-order mark. The encoding comes from DetectEncoding; the
// file is read in 64 MiB chunks.
class TTxtFileLineCounter {
public:
    static constexpr std::size_t kChunkSize = 67108864;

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
