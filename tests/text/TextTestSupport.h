#pragma once

#include <gtest/gtest.h>
// Builders for text files in the encodings the readers accept, and a helper that
// reads every line back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/UBlockTextReader.h"

namespace velmora::test {

// UTF-8 text as UTF-16 bytes in the given byte order (no byte-order mark).
inline std::string Utf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    auto put = [&](std::uint32_t unit) {
        char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}
inline std::string Utf16LE(std::string_view utf8) {
    return Utf16(utf8, false);
}
inline std::string Utf16BE(std::string_view utf8) {
    return Utf16(utf8, true);
}

struct ReadResult {
    std::string encodingName;
    std::vector<std::string> lines;
};

// Every line of the file; encodingName as for SetEncodingName ("" keeps the one
// from the byte-order mark). memoryLimit 0 makes the reader stream from disk.
inline ReadResult ReadAllLines(const std::string& path, std::string_view encodingName = "",
                               std::uint64_t memoryLimit = TBlockTextReader::kMemoryLimit) {
    TBlockTextReader reader(memoryLimit);
    reader.Open(path);
    if (!encodingName.empty()) reader.SetEncodingName(encodingName);
    ReadResult result{reader.EncodingName(), {}};
    while (reader.HasNext()) {
        reader.ReadLine();
        // Every line is read both ways, the view first: it must not depend on
        // the copy having been made.
        std::string viewed(reader.CurrentLineView());
        result.lines.push_back(reader.CurrentLine());
        if (viewed != result.lines.back())
            ADD_FAILURE() << "CurrentLineView differs at line " << reader.LineNo();
    }
    return result;
}

}  // namespace velmora::test
