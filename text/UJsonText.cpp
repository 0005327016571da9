/*
 * Writes plain strings as JSON text. AppendJsonString quotes and escapes one value into a caller's
 * buffer, and JsonArrayOf builds an array by appending each value through it, separated by commas.
 */
#include "text/UJsonText.h"

namespace velmora {

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(kHex[(c >> 4) & 0xF]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

std::string JsonArrayOf(const std::vector<std::string>& values) {
    std::string out = "[";
    for (const std::string& value : values) {
        // A size above 1 means a value already follows the opening bracket, so no comma comes
        // before the first value. An empty vector gives "[]".
        if (out.size() > 1) out.push_back(',');
        AppendJsonString(out, value);
    }
    out.push_back(']');
    return out;
}

}  // namespace velmora
