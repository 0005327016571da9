/*
 * Spools statements to an anonymous temporary file and reads them back in the same order, noting
 * whether each subject's statements arrive together. Each record is five native 32-bit lengths
 * followed by the bytes of the non-empty fields. Append writes, Rewind flushes and seeks to the
 * start, and Next reads one record into fields_ until rows_ records are read. Clear starts a new
 * empty file and resets the record of seen subjects.
 */
#include "rdf/UTripleSpool.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace velmora {

namespace {

constexpr std::size_t kBuffer = 1 << 20;
constexpr int kHashes = 7;
// Bits of the record of subjects per expected row: with seven hashes, even a
// document of one statement per subject is rarely mistaken for a spread one.
constexpr std::int64_t kBitsPerRow = 32;

[[noreturn]] void Fail() {
    throw std::runtime_error("Cannot use a temporary file for the statements of the document");
}

}  // namespace

// The bit set holds 32 bits per expected row, counting at least 65536 rows: 65536 rows give 32768
// words, which is 2,097,152 bits.
TTripleSpool::TTripleSpool(std::int64_t expectedRows)
    : seen_(
          static_cast<std::size_t>(std::max<std::int64_t>(expectedRows, 65536) * kBitsPerRow / 64),
          0) {
    Open();
}

TTripleSpool::~TTripleSpool() = default;

void TTripleSpool::Open() {
    file_.reset(std::tmpfile());
    if (!file_) Fail();
    // A 1 MiB full buffer keeps the many small record writes from reaching the file one by one.
    std::setvbuf(file_.get(), nullptr, _IOFBF, kBuffer);
}

bool TTripleSpool::MaybeSeen(std::uint64_t h) const {
    std::uint64_t bits = seen_.size() * 64;
    // Double hashing: probe i is h + i·step modulo the bit count, with an odd step taken from the
    // high bits, over seven probes. A single clear bit proves the subject was never remembered.
    std::uint64_t step = (h >> 33) | 1;
    for (int i = 0; i < kHashes; ++i) {
        std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) % bits;
        if (!(seen_[bit / 64] & (1ull << (bit % 64)))) return false;
    }
    return true;
}

void TTripleSpool::Remember(std::uint64_t h) {
    std::uint64_t bits = seen_.size() * 64;
    std::uint64_t step = (h >> 33) | 1;
    for (int i = 0; i < kHashes; ++i) {
        std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) % bits;
        seen_[bit / 64] |= 1ull << (bit % 64);
    }
}

void TTripleSpool::Append(std::string_view subject, std::string_view predicate,
                          std::string_view object, std::string_view graphName,
                          std::string_view objectDatatype) {
    if (rows_ == 0 || subject != lastSubject_) {
        if (grouped_) {
            std::uint64_t h = std::hash<std::string_view>()(subject);
            // The hash is tested only when the subject differs from the previous row's. A possible
            // earlier sighting, real or a false positive, marks the document as not grouped, and
            // after that no more hashing is done.
            if (rows_ > 0 && MaybeSeen(h)) grouped_ = false;
            Remember(h);
        }
        lastSubject_.assign(subject);
    }
    std::string_view values[5] = {subject, predicate, object, graphName, objectDatatype};
    std::uint32_t sizes[5];
    for (int i = 0; i < 5; ++i) sizes[i] = static_cast<std::uint32_t>(values[i].size());
    // The lengths go first as one block so Next can size each field before reading its bytes.
    if (std::fwrite(sizes, sizeof sizes, 1, file_.get()) != 1) Fail();
    for (const auto& v : values)
        if (!v.empty() && std::fwrite(v.data(), 1, v.size(), file_.get()) != v.size()) Fail();
    ++rows_;
}

void TTripleSpool::Flush() {
    if (std::fflush(file_.get()) != 0) Fail();
}

void TTripleSpool::Clear() {
    Open();
    rows_ = read_ = 0;
    grouped_ = true;
    std::fill(seen_.begin(), seen_.end(), 0);
}

void TTripleSpool::Rewind() {
    // Buffered writes must reach the file before it is read from the start.
    Flush();
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) Fail();
    read_ = 0;
}

bool TTripleSpool::Next() {
    if (read_ >= rows_) return false;
    std::uint32_t sizes[5];
    if (std::fread(sizes, sizeof sizes, 1, file_.get()) != 1) Fail();
    for (int i = 0; i < 5; ++i) {
        fields_[i].resize(sizes[i]);
        if (sizes[i] && std::fread(fields_[i].data(), 1, sizes[i], file_.get()) != sizes[i]) Fail();
    }
    ++read_;
    return true;
}

}  // namespace velmora
