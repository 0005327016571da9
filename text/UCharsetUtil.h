#pragma once
// Character sets of text files: byte-order marks, the encoding names that
// readers and writers pass around, and the decoders behind them.
//
// Everything inside the program is UTF-8 in std::string. The "Ansi" name stands
// for the system's 8-bit code page; on this platform a text file is taken as
// UTF-8 where its bytes are valid UTF-8 and as Windows-1252 otherwise, so the
// "Ansi" and "UTF-8" decoders behave alike: a chunk that is valid UTF-8 passes
// unchanged, any other chunk is read as Windows-1252 as a whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The encoding names; the name decides the decoder.
inline constexpr std::string_view kEncodingAutoDetect = "Auto Detect";
inline constexpr std::string_view kEncodingUtf8 = "UTF-8";
inline constexpr std::string_view kEncodingUnicode = "Unicode";  // UTF-16 little-endian
inline constexpr std::string_view kEncodingUnicodeBigEndian = "Unicode Big Endian";
inline constexpr std::string_view kEncodingAnsi = "Ansi";

inline constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
inline constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
inline constexpr std::string_view kBomUtf16BE = "\xFE\xFF";

// The byte-order mark at the start of a file, as raw bytes, or an empty string.
// Files shorter than 2 bytes have none; the UTF-8 mark needs all 3 bytes. A file
// that cannot be read has none.
std::string ReadBom(const std::string& fileName);

// The same rule applied to the first bytes of a file (all of them when the file
// is shorter than 3 bytes).
std::string BomOfFirstBytes(std::string_view firstBytes);

// "UTF-8", "Unicode" or "Unicode Big Endian" for the three marks; "Ansi" for
// anything else, an empty value included.
std::string EncodingNameOfBom(std::string_view bom);

// "Unicode Big Endian" when the file has at least 4 bytes and bytes 0 and 2 are
// both 0; else "Unicode" when bytes 1 and 3 are both 0; else "UTF-8".
std::string GuessEncodingWithoutBom(const std::string& fileName);

// EncodingNameOfBom when the file has a byte-order mark, else
// GuessEncodingWithoutBom.
std::string DetectEncoding(const std::string& fileName);
// The same from the first (up to 4) bytes of a file.
std::string EncodingOfFirstBytes(std::string_view firstBytes);

enum class TTextEncoding : std::uint8_t { Utf8, Utf16LE, Utf16BE, Ansi };

// "UTF-8", "Unicode" and "Unicode Big Endian" select their decoders; every other
// name (including "Ansi") selects the 8-bit one.
TTextEncoding EncodingOfName(std::string_view name);

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF). Uses AVX2 where the processor has it.
bool IsValidUtf8(std::string_view bytes);

// Appends bytes read as Windows-1252 to out, as UTF-8. The five bytes that
// code page leaves undefined map to the C1 controls of the same value.
void AppendWindows1252(std::string_view bytes, std::string& out);

// The first maxChars code points of a valid UTF-8 text (the whole text when it
// is shorter).
std::string_view Utf8Prefix(std::string_view text, std::size_t maxChars);

// Decodes a byte stream handed over in chunks into UTF-8. A character cut by the
// end of a chunk is held back and completed by the next chunk, so chunk
// boundaries may fall anywhere. Decode with final set flushes what is held.
//  - Utf8: text is UTF-8 (every RDF syntax says so): valid bytes pass
//    unchanged, and each invalid sequence (its maximal well-formed part)
//    becomes U+FFFD, whose place in the output TakeReplacements tells. Only a
//    file that is UTF-8 nowhere is read as Windows-1252, as other text files
//    are: DecideUtf8 judges a whole file at once; without it the first chunk
//    that holds an invalid sequence decides.
//  - Ansi: a chunk that is valid UTF-8 passes unchanged; otherwise the whole
//    chunk (with the held bytes) is read as Windows-1252.
//  - Utf16LE/BE: an unpaired surrogate becomes U+FFFD; an odd last byte at the
//    end of the stream is dropped.
class TTextDecoder {
public:
    explicit TTextDecoder(TTextEncoding encoding = TTextEncoding::Ansi) : encoding_(encoding) {}

    // Appends the decoded text of bytes to out.
    void Decode(std::string_view bytes, bool final, std::string& out);
    // Forgets held bytes, for a restart at another position (the file's
    // encoding, once decided, stays).
    void Reset() {
        pending_.clear();
        replaced_.clear();
    }
    TTextEncoding Encoding() const { return encoding_; }
    // Utf8: decides from all the bytes of a file whether it is UTF-8 anywhere.
    void DecideUtf8(std::string_view bytes);
    // Utf8: the offsets, in the strings Decode appended to, of each U+FFFD
    // that replaced an invalid sequence since the last call.
    std::vector<std::size_t> TakeReplacements();

private:
    enum class TUtf8Choice : std::uint8_t { Undecided, Utf8, Windows1252 };

    void DecodeEightBit(std::string_view data, bool final, std::string& out);
    void DecodeUtf8(std::string_view data, bool final, std::string& out);
    // A complete piece of a chunk (no cut character at its end).
    void AppendPiece(std::string_view piece, std::string_view wholeChunk, std::string& out);
    void AppendReplacing(std::string_view data, std::string& out);
    void DecodeUtf16(std::string_view data, bool final, bool bigEndian, std::string& out);

    TTextEncoding encoding_;  // decides the decoding
    std::string pending_;     // start of a character cut by the end of the last chunk
    TUtf8Choice choice_ = TUtf8Choice::Undecided;  // Utf8: what the file turned out to be
    std::vector<std::size_t> replaced_;            // Utf8: U+FFFD offsets not yet taken
};

// Decodes a complete byte string with the decoder of the encoding name.
std::string DecodeText(std::string_view bytes, std::string_view encodingName);

}  // namespace velmora
