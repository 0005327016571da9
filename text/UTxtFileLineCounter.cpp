#include "text/UTxtFileLineCounter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "text/UCharsetUtil.h"

namespace velmora {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Line breaks within p[0, n): every LF, and every CR not followed by LF. A CR
// in the last byte is left to the caller, who knows the byte after it (the
// result says whether there is one). A call per line (memchr) would cost more
// than the scan itself, so 16 or 32 bytes are compared at a time; each byte
// lane counts up to 255 breaks before the lanes are summed.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::size_t CountBreaksAvx2(const char* p, std::size_t n,
                                                            std::int64_t& count) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    while (i + 33 <= n) {
        __m256i acc = zero;
        for (int k = 0; k < 255 && i + 33 <= n; ++k, i += 32) {
            __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
            __m256i lone =
                _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
            acc = _mm256_sub_epi8(acc, _mm256_or_si256(_mm256_cmpeq_epi8(here, lf), lone));
        }
        __m256i sums = _mm256_sad_epu8(acc, zero);
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    return i;
}
#endif

std::int64_t CountByteBreaks(const char* p, std::size_t n, bool& endsWithCr) {
    std::int64_t count = 0;
    std::size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) i = CountBreaksAvx2(p, n, count);
#endif
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (i + 17 <= n) {
        __m128i acc = zero;
        for (int k = 0; k < 255 && i + 17 <= n; ++k, i += 16) {
            __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
            acc = _mm_sub_epi8(acc, _mm_or_si128(_mm_cmpeq_epi8(here, lf), lone));
        }
        __m128i sums = _mm_sad_epu8(acc, zero);
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i + 1 < n; ++i) count += p[i] == '\n' || (p[i] == '\r' && p[i + 1] != '\n');
    endsWithCr = n > 0 && p[n - 1] == '\r';
    if (n > 0 && p[n - 1] == '\n') ++count;
    return count;
}

// The same for UTF-16 code units at even offsets (n even), little- or big-endian.
std::int64_t CountUtf16Breaks(const char* p, std::size_t n, bool bigEndian, bool& endsWithCr) {
    auto isUnit = [&](std::size_t at, char c) {
        return bigEndian ? p[at] == 0 && p[at + 1] == c : p[at] == c && p[at + 1] == 0;
    };
    // Offset of the byte that holds the character code within a unit.
    const std::size_t low = bigEndian ? 1 : 0;
    std::int64_t count = 0;
    for (char c : {'\n', '\r'}) {
        for (std::size_t i = low; i < n;) {
            const void* hit = std::memchr(p + i, c, n - i);
            if (!hit) break;
            std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
            i = at + 1;
            if (at % 2 != low || !isUnit(at - low, c)) continue;
            if (c == '\r' && (at - low + 2 >= n || isUnit(at - low + 2, '\n'))) continue;
            ++count;
        }
    }
    endsWithCr = n >= 2 && isUnit(n - 2, '\r');
    return count;
}

}  // namespace

std::int64_t TTxtFileLineCounter::Count() const {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName_.c_str(), "rbe"));
    if (!file) return 0;
    const int fd = ::fileno(file.get());
    // The encoding from the file already open (pread leaves the offset alone).
    char head[4];
    ssize_t headSize = ::pread(fd, head, sizeof head, 0);
    const std::string_view first(head, headSize > 0 ? static_cast<std::size_t>(headSize) : 0);
    const std::string bom = BomOfFirstBytes(first);
    const std::string encoding = EncodingOfFirstBytes(first);
    const TTextEncoding kind = EncodingOfName(encoding);
    const bool utf16 = kind == TTextEncoding::Utf16LE || kind == TTextEncoding::Utf16BE;
    const bool bigEndian = kind == TTextEncoding::Utf16BE;
    const char lf[2] = {bigEndian ? '\0' : '\n', bigEndian ? '\n' : '\0'};
    const char cr[2] = {bigEndian ? '\0' : '\r', bigEndian ? '\r' : '\0'};
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    std::int64_t count = 0;
    std::uint64_t total = 0;
    char last[2] = {0, 0};   // the last two bytes of the file, oldest first
    bool pendingCr = false;  // the previous chunk ended with a CR
    for (;;) {
        std::size_t got = 0;
        while (got < kChunkSize) {
            ssize_t r = ::read(fd, buffer.get() + got, kChunkSize - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return 0;
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        if (got > 0) {
            const char* p = buffer.get();
            // A CR closing the previous chunk is a break of its own unless this
            // chunk starts with the LF of the pair. Chunks are of even size, so
            // UTF-16 units never straddle them.
            const bool startsWithLf =
                utf16 ? got >= 2 && p[0] == lf[0] && p[1] == lf[1] : p[0] == '\n';
            if (pendingCr && !startsWithLf) ++count;
            count += utf16 ? CountUtf16Breaks(p, got / 2 * 2, bigEndian, pendingCr)
                           : CountByteBreaks(p, got, pendingCr);
            if (got >= 2) {
                last[0] = p[got - 2];
                last[1] = p[got - 1];
            } else {
                last[0] = last[1];
                last[1] = p[0];
            }
            total += got;
        }
        if (got < kChunkSize) break;
    }

    if (pendingCr) ++count;  // a CR at the very end
    // A last line without its line break counts too. The end of the file
    // decides, not the size of the last chunk, so a file whose size is a
    // multiple of the chunk size is counted the same.
    if (total <= bom.size()) return 0;
    if (utf16) {
        const bool endsWithBreak =
            (last[0] == lf[0] && last[1] == lf[1]) || (last[0] == cr[0] && last[1] == cr[1]);
        if (!endsWithBreak) ++count;
    } else if (last[1] != '\n' && last[1] != '\r') {
        const bool nulAfterBreak =
            last[1] == '\0' && (total == 1 || last[0] == '\n' || last[0] == '\r');
        if (!nulAfterBreak) ++count;
    }
    return count;
}

std::int64_t CountLines(const std::string& fileName) {
    return TTxtFileLineCounter(fileName).Count();
}

}  // namespace velmora
