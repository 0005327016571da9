/*
 * Detects text encodings from byte-order marks or from the position of zero bytes, and converts
 * UTF-8, Windows-1252 (the Ansi case) and UTF-16 into UTF-8. TTextDecoder works chunk by chunk:
 * Decode puts bytes held back by the previous call in front of the new ones, chooses a converter
 * by encoding, and the converter stores in pending_ whatever tail cannot yet be decoded, emitting
 * it only when final is true. On the eight-bit path each chunk that is valid UTF-8 is copied as it
 * is, and any other chunk is read as Windows-1252. The choice is made per chunk. Both converters
 * size their output for the worst case and write it through PutUtf8.
 */
#include "rdf/text/UCharsetUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// Up to n bytes from the start of the file; fewer when it is shorter or cannot
// be read.
std::string ReadFirstBytes(const std::string& fileName, std::size_t n) {
    std::string bytes;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened yields an empty string, which callers take as having no
    // byte-order mark.
    if (fd < 0) return bytes;
    bytes.resize(n);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, bytes.data() + got, n - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        // Any error other than EINTR, or end of file, ends the loop; the bytes read so far are
        // kept.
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

// Writes 1 to 4 bytes and returns the position after them; the caller must leave room for 4.
// Example: 0x20AC gives E2 82 AC.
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
    // Continuation bytes have the form 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

// Length of a character start at the end of data that needs bytes not yet seen;
// 0 when data ends on a character boundary (or with bytes that cannot start one).
std::size_t IncompleteUtf8Tail(std::string_view data) {
    std::size_t n = data.size();
    // Example: data ending in E2 82 returns 2, because the lead byte E2 needs 3 bytes; data ending
    // in E2 82 AC returns 0. Only the last three bytes are examined.
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        auto c = static_cast<unsigned char>(data[n - k]);
        if (IsContinuation(c)) continue;
        std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > k ? k : 0;
    }
    return 0;
}

}  // namespace

std::string BomOfFirstBytes(std::string_view firstBytes) {
    // With fewer than 2 bytes, no mark can be present.
    if (firstBytes.size() < 2) return {};
    // The three-byte UTF-8 mark is tested before the two-byte marks.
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
    // An empty or unknown mark maps to Ansi.
    return std::string(kEncodingAnsi);
}

std::string GuessEncodingWithoutBom(const std::string& fileName) {
    std::string b = ReadFirstBytes(fileName, 4);
    if (b.size() >= 4) {
        // Zeros at positions 0 and 2 point to big-endian UTF-16 text of ASCII characters, zeros at
        // 1 and 3 to little-endian; fewer than 4 bytes skips both tests.
        if (b[0] == 0 && b[2] == 0) return std::string(kEncodingUnicodeBigEndian);
        if (b[1] == 0 && b[3] == 0) return std::string(kEncodingUnicode);
    }
    // This fallback is UTF-8, while EncodingNameOfBom falls back to Ansi when there is no mark.
    return std::string(kEncodingUtf8);
}

std::string DetectEncoding(const std::string& fileName) {
    std::string bom = ReadBom(fileName);
    if (!bom.empty()) return EncodingNameOfBom(bom);
    return GuessEncodingWithoutBom(fileName);
}

TTextEncoding EncodingOfName(std::string_view name) {
    if (name == kEncodingUtf8) return TTextEncoding::Utf8;
    if (name == kEncodingUnicode) return TTextEncoding::Utf16LE;
    if (name == kEncodingUnicodeBigEndian) return TTextEncoding::Utf16BE;
    // Any unrecognized name, including an empty one, decodes as Ansi.
    return TTextEncoding::Ansi;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Fast path: 16 bytes are tested as two 64-bit words, and if no byte has its high bit set
        // they are all ASCII; memcpy avoids unaligned loads.
        if (i + 16 <= n) {
            std::uint64_t a, b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            if (((a | b) & 0x8080808080808080ULL) == 0) {
                i += 16;
                continue;
            }
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        // C0 and C1 (overlong two-byte forms), F5 and above, and stray continuation bytes all fall
        // through to false.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // Example: E0 80 80 is rejected, because after E0 the second byte must be at least A0.
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is invalid, which is why DecodeEightBit holds
        // back an incomplete tail before checking.
        if (i + len > n) return false;
        // Only the second byte has a narrowed range; the others need only be continuation bytes.
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (!IsContinuation(p[i + k])) return false;
        i += len;
    }
    return true;
}

void AppendWindows1252(std::string_view bytes, std::string& out) {
    std::size_t old = out.size();
    // Three bytes per input byte is the worst case, since bytes 80 to 9F can map to code points up
    // to U+2122; the string is trimmed to what was written.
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

// Counts characters by their lead bytes and returns the prefix of at most maxChars characters
// without splitting one. Example: "aé" with maxChars 1 gives "a", and maxChars 0 gives an empty
// view.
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
    std::string joined;
    std::string_view data = bytes;
    // A copy is made only when bytes were held back; otherwise the input is decoded in place.
    if (!pending_.empty()) {
        joined = pending_;
        joined.append(bytes);
        pending_.clear();
        data = joined;
    }
    switch (encoding_) {
        case TTextEncoding::Utf16LE:
            DecodeUtf16(data, final, false, out);
            break;
        case TTextEncoding::Utf16BE:
            DecodeUtf16(data, final, true, out);
            break;
        case TTextEncoding::Utf8:
        case TTextEncoding::Ansi:
            DecodeEightBit(data, final, out);
            break;
    }
}

void TTextDecoder::DecodeEightBit(std::string_view data, bool final, std::string& out) {
    // Nothing is held back on the final chunk, so a cut-off character there makes the chunk
    // invalid and sends it to the Windows-1252 path.
    std::size_t held = final ? 0 : IncompleteUtf8Tail(data);
    std::string_view body = data.substr(0, data.size() - held);
    if (IsValidUtf8(body)) {
        out.append(body);
        pending_.assign(data.substr(body.size()));
    } else {
        // The whole of data, held-back tail included, is converted here, so pending_ stays empty
        // after Decode cleared it. Example: a lone E9 becomes é.
        AppendWindows1252(data, out);
    }
}

void TTextDecoder::DecodeUtf16(std::string_view data, bool final, bool bigEndian,
                               std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    // An odd last byte is not a unit: it stays in pending_ when final is false, and is not written
    // when it is true.
    const std::size_t units = data.size() / 2;
    auto unitAt = [&](std::size_t u) -> std::uint32_t {
        std::uint32_t b0 = p[2 * u], b1 = p[2 * u + 1];
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::size_t old = out.size();
    // Three bytes per unit covers the worst case, since a BMP character takes at most 3 bytes and
    // a surrogate pair takes 4 for its two units.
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
                    // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    w = PutUtf8(w, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                    ++u;
                } else {
                    // The unit after an unpaired high surrogate is not consumed; it is decoded on
                    // its own in the next pass.
                    w = PutUtf8(w, 0xFFFD);
                }
            } else if (!final) {
                // Stopping here leaves u at the high surrogate, so it goes into pending_ below.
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

// One-shot decoding: final is true, so no bytes are held back.
std::string DecodeText(std::string_view bytes, std::string_view encodingName) {
    std::string text;
    TTextDecoder decoder(EncodingOfName(encodingName));
    decoder.Decode(bytes, true, text);
    return text;
}

}  // namespace velmora
