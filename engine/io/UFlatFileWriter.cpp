/*
 * Writes UTF-8 text into a file in the encoding that its Encoding name selects. Open either
 * appends to a non-empty existing file, or moves it to a .bak copy and starts a new one with its
 * byte-order mark. WriteText passes each piece through EncodeText, which decodes code points with
 * DecodeUtf8 and emits UTF-16 units via PutUnit or Windows-1252 bytes. Failures throw
 * TConvertError naming the file.
 */
#include "engine/io/UFlatFileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/values/UConvertError.h"
#include "engine/values/UConvertUtil.h"

namespace velmora {

namespace fs = std::filesystem;

// Any other name, the empty one included, yields UTF-8; lower-casing makes the match ignore case.
TTextEncoding TextEncodingOf(const std::string& encodingName) {
    std::string name = LowerText(encodingName);
    if (name == "ansi") return TTextEncoding::Windows1252;
    if (name == "unicode big endian") return TTextEncoding::Utf16BE;
    if (name == "unicode") return TTextEncoding::Utf16LE;
    return TTextEncoding::Utf8;
}

std::string ByteOrderMarkOf(const std::string& encodingName) {
    std::string name = LowerText(encodingName);
    if (name == "utf-8 + bom") return "\xEF\xBB\xBF";
    if (name == "unicode") return "\xFF\xFE";
    if (name == "unicode big endian") return "\xFE\xFF";
    return {};
}

namespace {

// Next code point of a UTF-8 text; U+FFFD for a malformed sequence (one byte is
// consumed then).
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A bad lead byte, or a sequence running past the end, is replaced while consuming one byte,
    // so the next byte is tried afresh.
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9, cp starts at 0x03 and becomes (0x03
    // << 6) | 0x29 = 0xE9.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects over-long forms (C0 80 would give 0, below 0x80), values past U+10FFFF and surrogate
    // halves.
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

void PutUnit(std::string& out, char16_t unit, bool bigEndian) {
    // Little-endian puts the low byte first: unit 0x00E9 becomes E9 00, and big-endian gives 00
    // E9.
    char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out += hi;
        out += lo;
    } else {
        out += lo;
        out += hi;
    }
}

// Windows-1252 byte of a code point; 0 when it has none.
unsigned char ToWindows1252(char32_t cp) {
    // Code points below 0x80 or from 0xA0 to 0xFF keep their value as the byte; only the others
    // are searched.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    for (int k = 0; k < 32; ++k)
        if (high[k] != 0 && high[k] == cp) return static_cast<unsigned char>(0x80 + k);
    return 0;
}

}  // namespace

std::string EncodeText(std::string_view utf8, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return std::string(utf8);
    std::string out;
    out.reserve(encoding == TTextEncoding::Windows1252 ? utf8.size() : utf8.size() * 2);
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        if (encoding == TTextEncoding::Windows1252) {
            unsigned char b = ToWindows1252(cp);
            // ToWindows1252 returns 0 both for NUL and for a character it cannot hold, so cp == 0
            // tells them apart: NUL stays a zero byte, while U+4E2D becomes '?'.
            out += b != 0 || cp == 0 ? static_cast<char>(b) : '?';
            continue;
        }
        bool be = encoding == TTextEncoding::Utf16BE;
        // Above the basic plane a surrogate pair is written: U+1F600 minus 0x10000 is 0xF600,
        // giving D83D then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            PutUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)), be);
            PutUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), be);
        } else {
            PutUnit(out, static_cast<char16_t>(cp), be);
        }
    }
    return out;
}

TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::Open() {
    file_.reset();
    appended_ = false;
    encoding_ = TextEncodingOf(Encoding);
    std::error_code ec;
    fs::path path(FileName);
    // Errors here are not reported; a folder that could not be made surfaces as the fopen failure
    // below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // An existing empty file is not appended to: it is moved aside and recreated with a mark.
    if (AppendToExisting && fs::exists(path, ec) && fs::file_size(path, ec) > 0 && !ec) {
        std::FILE* f = std::fopen(FileName.c_str(), "ab");
        if (!f) throw TConvertError("Cannot open \"" + FileName + "\": " + std::strerror(errno));
        file_.reset(f);
        appended_ = true;
        return;
    }
    if (fs::exists(path, ec)) {
        std::string bak = FileName + ".bak";
        fs::remove(bak, ec);
        fs::rename(path, bak, ec);
        if (ec)
            throw TConvertError("Cannot move \"" + FileName + "\" to \"" + bak +
                                "\": " + ec.message());
    }
    std::FILE* f = std::fopen(FileName.c_str(), "wb");
    if (!f) throw TConvertError("Cannot create \"" + FileName + "\": " + std::strerror(errno));
    file_.reset(f);
    std::string bom = ByteOrderMarkOf(Encoding);
    if (!bom.empty() && std::fwrite(bom.data(), 1, bom.size(), file_.get()) != bom.size())
        throw TConvertError("Cannot write \"" + FileName + "\": " + std::strerror(errno));
}

void TFlatFileWriter::WriteText(std::string_view text) {
    // Checked before the empty test, so even an empty text throws on a closed file.
    if (!file_) throw TConvertError("File is not open: \"" + FileName + "\"");
    if (text.empty()) return;
    std::string encoded;
    std::string_view bytes = text;
    // encoded holds the converted bytes that bytes views, so it must live until fwrite.
    if (encoding_ != TTextEncoding::Utf8) {
        encoded = EncodeText(text, encoding_);
        bytes = encoded;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        throw TConvertError("Cannot write \"" + FileName + "\": " + std::strerror(errno));
}

void TFlatFileWriter::Flush() {
    if (file_ && std::fflush(file_.get()) != 0)
        throw TConvertError("Cannot write \"" + FileName + "\": " + std::strerror(errno));
}

void TFlatFileWriter::Close() {
    if (!file_) return;
    // Ownership is released before fclose, so a failed close does not leave the deleter to close
    // the handle again.
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0)
        throw TConvertError("Cannot write \"" + FileName + "\": " + std::strerror(errno));
}

}  // namespace velmora
