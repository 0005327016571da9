/*
 * Appends each statement as six texts to a spool file, and reads them back in order through Rewind
 * and Next. On each change of subject, a bit record of subjects (seen_, seven probes per subject)
 * tells whether the subject may have been met before. One hit clears grouped_ until Clear.
 */
#include "rdf/triples/UTripleSpool.h"

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

constexpr int kHashes = 7;
// Bits of the record of subjects per expected row: with seven hashes, even a
// document of one statement per subject is rarely mistaken for a spread one.
constexpr std::int64_t kBitsPerRow = 32;

}  // namespace

// The record holds 32 bits per expected row, for at least 65536 rows. That is 2,097,152 bits in
// 32768 words, however small the document.
TTripleSpool::TTripleSpool(std::int64_t expectedRows)
    : seen_(
          static_cast<std::size_t>(std::max<std::int64_t>(expectedRows, 65536) * kBitsPerRow / 64),
          0) {}

TTripleSpool::~TTripleSpool() = default;

bool TTripleSpool::MaybeSeen(std::uint64_t h) const {
    std::uint64_t bits = seen_.size() * 64;
    // Uses double hashing: probe i is h + i*step modulo the bit count. The step comes from the
    // high bits and is made odd, so it is never 0.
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
                          std::string_view objectDatatype, std::string_view predicateIri) {
    // Only a change of subject is checked, so subjects A,A,B,A find A again at row 4. The first
    // row skips the check, since the record is still empty. Once grouped_ is false, the record
    // stops being updated.
    if (rows_ == 0 || subject != lastSubject_) {
        if (grouped_) {
            std::uint64_t h = std::hash<std::string_view>()(subject);
            if (rows_ > 0 && MaybeSeen(h)) grouped_ = false;
            Remember(h);
        }
        lastSubject_.assign(subject);
    }
    file_.PutText(subject);
    file_.PutText(predicate);
    file_.PutText(object);
    file_.PutText(graphName);
    file_.PutText(objectDatatype);
    file_.PutText(predicateIri);
    ++rows_;
}

void TTripleSpool::Flush() {}

// The record of subjects is zeroed too, so a new load is judged afresh.
void TTripleSpool::Clear() {
    file_.Reset();
    rows_ = read_ = 0;
    grouped_ = true;
    std::fill(seen_.begin(), seen_.end(), 0);
}

void TTripleSpool::Rewind() {
    file_.Rewind();
    read_ = 0;
}

bool TTripleSpool::Next() {
    if (read_ >= rows_) return false;
    for (auto& field : fields_) file_.GetText(field);
    ++read_;
    return true;
}

}  // namespace velmora
