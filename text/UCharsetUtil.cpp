#include "text/UCharsetUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace velmora {

namespace {

// Up to n bytes from the start of the file; fewer when it is shorter or cannot
// be read.
std::string ReadFirstBytes(const std::string& fileName, std::size_t n) {
    std::string bytes;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    bytes.resize(n);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, bytes.data() + got, n - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// Code points of Windows-1252 bytes 0x80..0x9F.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char* PutUtf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of a character start at the end of data that needs bytes not yet seen;
// 0 when data ends on a character boundary (or with bytes that cannot start one).
std::size_t IncompleteUtf8Tail(std::string_view data) {
    std::size_t n = data.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        auto c = static_cast<unsigned char>(data[n - k]);
        if (IsContinuation(c)) continue;
        std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > k ? k : 0;
    }
    return 0;
}

// Length of the well-formed UTF-8 sequence at data[i] (1 to 4), or 0 when
// the bytes there do not start one. `got` is set to the bytes of it that are
// well-formed (the maximal subpart an invalid sequence is replaced by).
std::size_t Utf8SequenceAt(std::string_view data, std::size_t i, std::size_t& got) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(data[i + k]); };
    unsigned char c = at(0);
    got = 1;
    if (c < 0x80) return 1;
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        if (i + k >= data.size()) return 0;
        unsigned char b = at(k);
        if (k == 1 ? (b < low || b > high) : !IsContinuation(b)) return 0;
        got = k + 1;
    }
    return need;
}

bool HasHighByte(std::string_view data) {
    for (char c : data)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// At least one well-formed multi-byte sequence: the bytes are UTF-8
// somewhere, so their invalid sequences are faults, not another encoding.
bool ContainsUtf8Sequence(std::string_view data) {
    for (std::size_t i = 0, got = 0; i < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) >= 0xC2 && Utf8SequenceAt(data, i, got) > 1)
            return true;
    return false;
}

}  // namespace

namespace {

// UTF-16 without a mark shows in the zero bytes of the first two characters.
std::string GuessEncodingOfFirstBytes(std::string_view b) {
    if (b.size() >= 4) {
        if (b[0] == 0 && b[2] == 0) return std::string(kEncodingUnicodeBigEndian);
        if (b[1] == 0 && b[3] == 0) return std::string(kEncodingUnicode);
    }
    return std::string(kEncodingUtf8);
}

}  // namespace

std::string BomOfFirstBytes(std::string_view firstBytes) {
    if (firstBytes.size() < 2) return {};
    if (firstBytes.size() >= 3 && firstBytes.substr(0, 3) == kBomUtf8) return std::string(kBomUtf8);
    std::string_view two = firstBytes.substr(0, 2);
    if (two == kBomUtf16BE || two == kBomUtf16LE) return std::string(two);
    return {};
}

std::string ReadBom(const std::string& fileName) {
    return BomOfFirstBytes(ReadFirstBytes(fileName, 3));
}

std::string EncodingNameOfBom(std::string_view bom) {
    if (bom == kBomUtf8) return std::string(kEncodingUtf8);
    if (bom == kBomUtf16LE) return std::string(kEncodingUnicode);
    if (bom == kBomUtf16BE) return std::string(kEncodingUnicodeBigEndian);
    return std::string(kEncodingAnsi);
}

std::string GuessEncodingWithoutBom(const std::string& fileName) {
    std::string b = ReadFirstBytes(fileName, 4);
    return GuessEncodingOfFirstBytes(b);
}

std::string EncodingOfFirstBytes(std::string_view firstBytes) {
    std::string bom = BomOfFirstBytes(firstBytes);
    if (!bom.empty()) return EncodingNameOfBom(bom);
    return GuessEncodingOfFirstBytes(firstBytes);
}

std::string DetectEncoding(const std::string& fileName) {
    // The mark and the guess from one read: a folder of small files has its
    // files read this way several times each.
    return EncodingOfFirstBytes(ReadFirstBytes(fileName, 4));
}

TTextEncoding EncodingOfName(std::string_view name) {
    if (name == kEncodingUtf8) return TTextEncoding::Utf8;
    if (name == kEncodingUnicode) return TTextEncoding::Utf16LE;
    if (name == kEncodingUnicodeBigEndian) return TTextEncoding::Utf16BE;
    return TTextEncoding::Ansi;
}

namespace {

// One character at a time; the fallback and the tail of the vector check.
bool IsValidUtf8Scalar(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time, up to the first byte with the high bit.
        if constexpr (std::endian::native == std::endian::little) {
            while (i + 8 <= n) {
                std::uint64_t word;
                std::memcpy(&word, p + i, 8);
                const std::uint64_t high = word & 0x8080808080808080ULL;
                if (high != 0) {
                    i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
                    break;
                }
                i += 8;
            }
            if (i >= n) break;
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (i + len > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (!IsContinuation(p[i + k])) return false;
        i += len;
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The vector check of Keiser and Lemire ("Validating UTF-8 In Less Than One
// Instruction Per Byte", 2021): three nibble lookups classify each byte pair,
// and a pair of saturating subtractions marks where a 3rd or 4th byte must
// follow. Text with many multi-byte characters defeats the ASCII fast path of
// the scalar check, which then costs half the time of reading a file.
namespace avx2 {

constexpr std::uint8_t kTooShort = 1 << 0;
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;
constexpr std::uint8_t kTwoConts = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i Table(const std::uint8_t (&t)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

__attribute__((target("avx2"))) inline __m256i HighNibble(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The 32 bytes that end n bytes before the end of input.
template <int n>
__attribute__((target("avx2"))) inline __m256i Prev(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) bool IsValid(std::string_view bytes) {
    static constexpr std::uint8_t kByte1High[16] = {
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTwoConts,
        kTwoConts,
        kTwoConts,
        kTwoConts,
        kTooShort | kOverlong2,
        kTooShort,
        kTooShort | kOverlong3 | kSurrogate,
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
    static constexpr std::uint8_t kByte1Low[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                                   kCarry | kOverlong2,
                                                   kCarry,
                                                   kCarry,
                                                   kCarry | kTooLarge,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                                                   kCarry | kTooLarge | kTooLarge1000,
                                                   kCarry | kTooLarge | kTooLarge1000};
    static constexpr std::uint8_t kByte2High[16] = {
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort};
    // A lead byte in one of the last three places needs bytes of the next block.
    alignas(32) static constexpr std::uint8_t kIncomplete[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF};

    const __m256i byte1High = Table(kByte1High);
    const __m256i byte1Low = Table(kByte1Low);
    const __m256i byte2High = Table(kByte2High);
    const __m256i incompleteLimit =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kIncomplete));
    __m256i error = _mm256_setzero_si256();
    __m256i previous = _mm256_setzero_si256();
    __m256i previousIncomplete = _mm256_setzero_si256();

    const char* p = bytes.data();
    std::size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32) {
        __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        if (_mm256_movemask_epi8(input) == 0) {
            // All ASCII: only a character left open by the block before is wrong.
            error = _mm256_or_si256(error, previousIncomplete);
        } else {
            __m256i prev1 = Prev<1>(input, previous);
            __m256i special = _mm256_and_si256(
                _mm256_and_si256(
                    _mm256_shuffle_epi8(byte1High, HighNibble(prev1)),
                    _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
                _mm256_shuffle_epi8(byte2High, HighNibble(input)));
            __m256i third = _mm256_subs_epu8(Prev<2>(input, previous),
                                             _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            __m256i fourth = _mm256_subs_epu8(Prev<3>(input, previous),
                                              _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                              _mm256_set1_epi8(static_cast<char>(0x80)));
            error = _mm256_or_si256(error, _mm256_xor_si256(must23, special));
            previousIncomplete = _mm256_subs_epu8(input, incompleteLimit);
        }
        previous = input;
    }
    if (!_mm256_testz_si256(error, error)) return false;
    // The rest goes to the scalar check, from the lead byte of a character
    // that the vector part could not see the end of.
    std::size_t from = i;
    for (std::size_t k = 1; k <= 3 && k <= i; ++k) {
        auto c = static_cast<unsigned char>(p[i - k]);
        if (c < 0x80) break;
        if (c >= 0xC0) {
            from = i - k;
            break;
        }
    }
    return IsValidUtf8Scalar(bytes.substr(from));
}

}  // namespace avx2
#endif

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2 && bytes.size() >= 64) return avx2::IsValid(bytes);
#endif
    return IsValidUtf8Scalar(bytes);
}

void AppendWindows1252(std::string_view bytes, std::string& out) {
    std::size_t old = out.size();
    out.resize(old + bytes.size() * 3);
    char* w = out.data() + old;
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            *w++ = static_cast<char>(c);
        else if (c < 0xA0)
            w = PutUtf8(w, kWindows1252High[c - 0x80]);
        else
            w = PutUtf8(w, c);
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (chars == maxChars) return text.substr(0, i);
        ++chars;
    }
    return text;
}

void TTextDecoder::Decode(std::string_view bytes, bool final, std::string& out) {
    switch (encoding_) {
        case TTextEncoding::Utf16LE:
        case TTextEncoding::Utf16BE: {
            // Held UTF-16 bytes are rare (a surrogate pair cut by an even-sized
            // block), so joining them with the chunk costs little.
            std::string joined;
            std::string_view data = bytes;
            if (!pending_.empty()) {
                joined = std::move(pending_);
                pending_.clear();
                joined.append(bytes);
                data = joined;
            }
            DecodeUtf16(data, final, encoding_ == TTextEncoding::Utf16BE, out);
            break;
        }
        case TTextEncoding::Utf8:
            DecodeUtf8(bytes, final, out);
            break;
        case TTextEncoding::Ansi:
            DecodeEightBit(bytes, final, out);
            break;
    }
}

void TTextDecoder::DecodeEightBit(std::string_view bytes, bool final, std::string& out) {
    // Complete the held character from the first bytes of this chunk instead of
    // copying the whole chunk behind it.
    std::string head;
    std::size_t taken = 0;
    if (!pending_.empty()) {
        head.swap(pending_);
        auto lead = static_cast<unsigned char>(head[0]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        taken = std::min(length > head.size() ? length - head.size() : 0, bytes.size());
        head.append(bytes.substr(0, taken));
        if (head.size() < length && !final) {
            pending_ = std::move(head);  // still cut: the chunk was tiny
            return;
        }
    }
    std::string_view rest = bytes.substr(taken);
    std::size_t held = final ? 0 : IncompleteUtf8Tail(rest);
    std::string_view body = rest.substr(0, rest.size() - held);
    if (IsValidUtf8(head) && IsValidUtf8(body)) {
        out.append(head);
        out.append(body);
        pending_.assign(rest.substr(body.size()));
    } else {
        AppendWindows1252(head, out);
        AppendWindows1252(rest, out);
    }
}

void TTextDecoder::DecideUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        choice_ = HasHighByte(bytes) ? TUtf8Choice::Utf8 : TUtf8Choice::Undecided;
    else
        choice_ = ContainsUtf8Sequence(bytes) ? TUtf8Choice::Utf8 : TUtf8Choice::Windows1252;
}

std::vector<std::size_t> TTextDecoder::TakeReplacements() {
    return std::exchange(replaced_, {});
}

void TTextDecoder::AppendReplacing(std::string_view data, std::string& out) {
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = i;
        while (run < data.size() && static_cast<unsigned char>(data[run]) < 0x80) ++run;
        out.append(data, i, run - i);
        i = run;
        if (i >= data.size()) break;
        std::size_t got = 0;
        std::size_t length = Utf8SequenceAt(data, i, got);
        if (length > 0) {
            out.append(data, i, length);
            i += length;
        } else {
            replaced_.push_back(out.size());
            out.append("\xEF\xBF\xBD");
            i += got;
        }
    }
}

void TTextDecoder::AppendPiece(std::string_view piece, std::string_view wholeChunk,
                               std::string& out) {
    if (IsValidUtf8(piece)) {
        if (choice_ == TUtf8Choice::Undecided && HasHighByte(piece)) choice_ = TUtf8Choice::Utf8;
        out.append(piece);
        return;
    }
    // The first fault of a file not decided yet: a file that is UTF-8 nowhere
    // (in what can be seen of it) is read as Windows-1252, as other text
    // files are; anywhere else a fault is replaced by U+FFFD.
    if (choice_ == TUtf8Choice::Undecided)
        choice_ = ContainsUtf8Sequence(wholeChunk) ? TUtf8Choice::Utf8 : TUtf8Choice::Windows1252;
    if (choice_ == TUtf8Choice::Windows1252)
        AppendWindows1252(piece, out);
    else
        AppendReplacing(piece, out);
}

void TTextDecoder::DecodeUtf8(std::string_view bytes, bool final, std::string& out) {
    if (choice_ == TUtf8Choice::Windows1252 && pending_.empty()) {
        AppendWindows1252(bytes, out);
        return;
    }
    // Complete the held character from the first bytes of this chunk instead
    // of copying the whole chunk behind it.
    std::size_t taken = 0;
    if (!pending_.empty()) {
        std::string held;
        held.swap(pending_);
        auto lead = static_cast<unsigned char>(held[0]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        taken = std::min(length > held.size() ? length - held.size() : 0, bytes.size());
        std::string head = held + std::string(bytes.substr(0, taken));
        if (head.size() < length && !final) {
            pending_ = std::move(head);  // still cut: the chunk was tiny
            return;
        }
        std::size_t got = 0;
        if (Utf8SequenceAt(head, 0, got) == head.size()) {
            AppendPiece(head, bytes, out);
        } else {
            // The held bytes start no character: the fault is their maximal
            // well-formed part (with what this chunk adds to it), and the
            // rest is read again.
            if (choice_ == TUtf8Choice::Undecided)
                choice_ =
                    ContainsUtf8Sequence(bytes) ? TUtf8Choice::Utf8 : TUtf8Choice::Windows1252;
            if (choice_ == TUtf8Choice::Windows1252) {
                AppendWindows1252(held, out);
                taken = 0;
            } else {
                replaced_.push_back(out.size());
                out.append("\xEF\xBF\xBD");
                taken = got > held.size() ? got - held.size() : 0;
                if (got < held.size()) AppendPiece(std::string_view(held).substr(got), bytes, out);
            }
        }
    }
    std::string_view rest = bytes.substr(taken);
    if (choice_ == TUtf8Choice::Windows1252) {
        AppendWindows1252(rest, out);
        return;
    }
    std::size_t held = final ? 0 : IncompleteUtf8Tail(rest);
    AppendPiece(rest.substr(0, rest.size() - held), bytes, out);
    if (choice_ == TUtf8Choice::Windows1252)
        AppendWindows1252(rest.substr(rest.size() - held), out);
    else
        pending_.assign(rest.substr(rest.size() - held));
}

void TTextDecoder::DecodeUtf16(std::string_view data, bool final, bool bigEndian,
                               std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t units = data.size() / 2;
    auto unitAt = [&](std::size_t u) -> std::uint32_t {
        std::uint32_t b0 = p[2 * u], b1 = p[2 * u + 1];
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::size_t old = out.size();
    out.resize(old + units * 3);
    char* w = out.data() + old;
    std::size_t u = 0;
    for (; u < units; ++u) {
        std::uint32_t c = unitAt(u);
        if (c < 0x80) {
            *w++ = static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (u + 1 < units) {
                std::uint32_t next = unitAt(u + 1);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    w = PutUtf8(w, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                    ++u;
                } else {
                    w = PutUtf8(w, 0xFFFD);
                }
            } else if (!final) {
                break;  // the low half comes with the next chunk
            } else {
                w = PutUtf8(w, 0xFFFD);
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            w = PutUtf8(w, 0xFFFD);
        } else {
            w = PutUtf8(w, c);
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    if (!final) pending_.assign(data.substr(2 * u));
}

std::string DecodeText(std::string_view bytes, std::string_view encodingName) {
    std::string text;
    TTextDecoder decoder(EncodingOfName(encodingName));
    decoder.Decode(bytes, true, text);
    return text;
}

}  // namespace velmora
