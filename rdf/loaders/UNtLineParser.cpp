/*
 * Parses one N-Triples or N-Quads line into subject, predicate, object and optional graph terms,
 * with helpers that decode string and IRI escapes to UTF-8. Parse calls ReadTerm for each
 * position, and ReadTerm dispatches on the first character to ReadIri, ReadBlank or ReadLiteral,
 * each of which advances pos_ along line_. A term's text is a view into the line when nothing
 * needed decoding, or into the buffer of its position when escapes were decoded, so it stays valid
 * only until the next Parse and while the caller's line lives. Any failure stores a message in
 * error_ and returns false.
 */
#include "rdf/loaders/UNtLineParser.h"

#include <fmt/format.h>

#include <array>
#include <cstring>

namespace velmora {

namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Example: "00e9" gives 0xE9; callers check every digit with IsHex first, so the last branch only
// ever sees 'A' to 'F'.
std::uint32_t HexValue(std::string_view digits) {
    std::uint32_t v = 0;
    for (char c : digits) {
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<std::uint32_t>(c - 'a' + 10);
        else
            v |= static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return v;
}

// Reads the hex digits of a \u or \U escape that starts at text[i] (the
// backslash); false when they are missing or not hex.
bool ReadUchar(std::string_view text, std::size_t i, std::uint32_t& codePoint,
               std::size_t& length) {
    std::size_t digits = text[i + 1] == 'u' ? 4 : 8;
    if (i + 2 + digits > text.size()) return false;
    std::string_view hex = text.substr(i + 2, digits);
    for (char c : hex)
        if (!IsHex(c)) return false;
    codePoint = HexValue(hex);
    length = 2 + digits;
    return true;
}

// The characters an IRI may not hold as they are, as a table: IRIs are most
// of what a line holds, and each of their characters is checked.
constexpr std::array<bool, 256> kExcludedFromIri = [] {
    std::array<bool, 256> table{};
    // Controls and the space (0x00 to 0x20) plus the nine listed characters are excluded; bytes
    // from 0x80 up stay allowed, so UTF-8 in an IRI passes through unchanged.
    for (int c = 0; c <= 0x20; ++c) table[c] = true;
    for (unsigned char c : std::string_view("<>\"{}|^`\\")) table[c] = true;
    return table;
}();

bool IsLabelChar(unsigned char c) {
    // Bytes from 0x80 up are accepted as they are, so labels with non-ASCII letters pass without
    // any UTF-8 check.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c >= 0x80;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool ExcludedFromIri(unsigned char c) {
    return kExcludedFromIri[c];
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    // Surrogates and values past U+10FFFF are written as U+FFFD rather than as ill-formed bytes.
    // Example: 0xE9 is 233, which gives 0xC0|3 = 0xC3 and 0x80|41 = 0xA9.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool DecodeStringEscapes(std::string_view text, std::string& out, std::string& bad) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        // Each run between backslashes is copied with one append; bad receives the offending
        // escape text for the caller's message.
        std::size_t slash = text.find('\\', i);
        if (slash == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, slash - i));
        // A backslash at the very end of the text has nothing to escape.
        if (slash + 1 >= text.size()) {
            bad.assign(1, '\\');
            return false;
        }
        char e = text[slash + 1];
        i = slash + 2;
        switch (e) {
            case 't':
                out.push_back('\t');
                continue;
            case 'b':
                out.push_back('\b');
                continue;
            case 'n':
                out.push_back('\n');
                continue;
            case 'r':
                out.push_back('\r');
                continue;
            case 'f':
                out.push_back('\f');
                continue;
            case '"':
                out.push_back('"');
                continue;
            case '\'':
                out.push_back('\'');
                continue;
            case '\\':
                out.push_back('\\');
                continue;
            case 'u':
            case 'U':
                break;
            default:
                bad = std::string(text.substr(slash, 2));
                return false;
        }
        std::uint32_t cp = 0;
        std::size_t length = 0;
        if (!ReadUchar(text, slash, cp, length)) {
            // At most ten characters, the length of a \U escape, are reported.
            bad = std::string(text.substr(slash, std::min<std::size_t>(text.size() - slash, 10)));
            return false;
        }
        i = slash + length;
        // Tools that think in UTF-16 write a character beyond the BMP as a
        // surrogate pair of two escapes.
        std::uint32_t low = 0;
        std::size_t lowLength = 0;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i] == '\\' &&
            text[i + 1] == 'u' && ReadUchar(text, i, low, lowLength) && low >= 0xDC00 &&
            low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += lowLength;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            // Half a pair, or beyond Unicode: no character to store.
            bad = std::string(text.substr(slash, length));
            return false;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

bool DecodeIri(std::string_view text, std::string& out, std::string& bad) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            std::uint32_t cp = 0;
            std::size_t length = 0;
            if (i + 1 >= text.size() || (text[i + 1] != 'u' && text[i + 1] != 'U') ||
                !ReadUchar(text, i, cp, length)) {
                bad = fmt::format("the escape \"{}\"",
                                  text.substr(i, std::min<std::size_t>(text.size() - i, 10)));
                return false;
            }
            if ((cp < 0x80 && ExcludedFromIri(static_cast<unsigned char>(cp))) ||
                (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
                bad = fmt::format("the escaped character \"{}\"", text.substr(i, length));
                return false;
            }
            AppendUtf8(out, cp);
            i += length;
            continue;
        }
        // Raw excluded bytes are refused; control characters are named by code point because they
        // would not print, so a tab gives "the control character U+0009".
        if (ExcludedFromIri(c)) {
            bad = c < 0x20 ? fmt::format("the control character U+{:04X}", c)
                           : fmt::format("the character \"{}\"", static_cast<char>(c));
            return false;
        }
        out.push_back(static_cast<char>(c));
        ++i;
    }
    return true;
}

bool HasScheme(std::string_view iri) {
    if (iri.empty() || !IsAlpha(iri[0])) return false;
    for (std::size_t i = 1; i < iri.size(); ++i) {
        char c = iri[i];
        if (c == ':') return true;
        if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

// The message shows at most 20 characters from the failing position, or says that the line has
// ended.
bool TNtLineParser::Fail(std::string_view expected) {
    std::string_view found = line_.substr(pos_);
    if (found.size() > 20) found = found.substr(0, 20);
    error_ = found.empty() ? fmt::format("expected {} at the end of the line", expected)
                           : fmt::format("expected {} at \"{}\"", expected, found);
    return false;
}

// Only space and tab count as white space.
void TNtLineParser::SkipSpace() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
}

// Precondition: pos_ is at "<". A raw ">" may not occur inside an IRI, so the first one closes it.
bool TNtLineParser::ReadIri(std::string_view& out, int buffer) {
    std::size_t start = pos_ + 1;
    std::size_t close = line_.find('>', start);
    if (close == std::string_view::npos) return Fail("an IRI closed by \">\"");
    std::string_view text = line_.substr(start, close - start);
    bool plain = true;
    // Fast path: an IRI with no excluded byte (the backslash is one of them) is used as a view
    // into the line, without a copy.
    for (char c : text)
        if (ExcludedFromIri(static_cast<unsigned char>(c))) {
            plain = false;
            break;
        }
    if (plain) {
        out = text;
    } else {
        std::string bad;
        if (!DecodeIri(text, buffers_[buffer], bad)) {
            error_ = fmt::format("an IRI may not hold {}: <{}>", bad, text);
            return false;
        }
        // Each term position has its own buffer, so decoding a later term cannot overwrite an
        // earlier one.
        out = buffers_[buffer];
    }
    // The scheme is checked after decoding, so a scheme written with escapes is still recognized;
    // the message quotes the text as written.
    if (!HasScheme(out)) {
        error_ = fmt::format("expected an absolute IRI, found the relative <{}>", text);
        return false;
    }
    pos_ = close + 1;
    return true;
}

// Precondition: pos_ is at "_:". Example: in "_:b1." the scan takes "b1." and then backs off to
// "b1", which leaves the "." for Parse.
bool TNtLineParser::ReadBlank(std::string_view& out) {
    std::size_t start = pos_;
    std::size_t end = pos_ + 2;
    while (end < line_.size() && IsLabelChar(static_cast<unsigned char>(line_[end]))) ++end;
    // A label never ends with ".": that "." ends the statement.
    while (end > start + 2 && line_[end - 1] == '.') --end;
    // An empty label, or one that starts with "-" or ".", is refused.
    if (end == start + 2 || line_[start + 2] == '-' || line_[start + 2] == '.')
        return Fail("a blank-node label after \"_:\"");
    out = line_.substr(start, end - start);
    pos_ = end;
    return true;
}

bool TNtLineParser::ReadLiteral(TNtTerm& term, int buffer) {
    std::size_t start = pos_ + 1;
    std::size_t i = start;
    bool escaped = false;
    for (;;) {
        // The scan jumps from quote to backslash; each backslash skips the character after it, so
        // in "a\"b" the escaped quote does not close the literal.
        std::size_t stop = line_.find_first_of("\"\\", i);
        if (stop == std::string_view::npos) return Fail("a literal closed by '\"'");
        if (line_[stop] == '"') {
            i = stop;
            break;
        }
        escaped = true;
        i = stop + 2;
        // A backslash as the last character moves i past the end, which means no closing quote was
        // found.
        if (i > line_.size()) return Fail("a literal closed by '\"'");
    }
    std::string_view text = line_.substr(start, i - start);
    // Only literals that hold an escape are decoded into the buffer; all others stay views into
    // the line.
    if (escaped) {
        std::string bad;
        if (!DecodeStringEscapes(text, buffers_[buffer], bad)) {
            error_ = fmt::format("\"{}\" is not an escape of a literal", bad);
            return false;
        }
        term.value = buffers_[buffer];
    } else {
        term.value = text;
    }
    pos_ = i + 1;
    // A tag is letters, then any number of "-" subtags of letters and digits, so "@en-US" gives
    // "en-US"; a "-" with no letter or digit after it ends the tag and stays in the line.
    if (pos_ < line_.size() && line_[pos_] == '@') {
        std::size_t tagStart = ++pos_;
        while (pos_ < line_.size() && IsAlpha(line_[pos_])) ++pos_;
        if (pos_ == tagStart) return Fail("a language tag after \"@\"");
        while (pos_ + 1 < line_.size() && line_[pos_] == '-' &&
               (IsAlpha(line_[pos_ + 1]) || (line_[pos_ + 1] >= '0' && line_[pos_ + 1] <= '9'))) {
            ++pos_;
            while (pos_ < line_.size() &&
                   (IsAlpha(line_[pos_]) || (line_[pos_] >= '0' && line_[pos_] <= '9')))
                ++pos_;
        }
        term.lang = line_.substr(tagStart, pos_ - tagStart);
    } else if (line_.substr(pos_, 2) == "^^") {
        pos_ += 2;
        if (pos_ >= line_.size() || line_[pos_] != '<') return Fail("a datatype IRI after \"^^\"");
        if (!ReadIri(term.datatype, 4)) return false;
    }
    return true;
}

bool TNtLineParser::ReadTerm(int index, bool allowLiteral, bool allowBlank) {
    TNtTerm& term = terms_[index];
    // Each term starts empty, so a lang or datatype from the previous line does not carry over.
    term = TNtTerm();
    SkipSpace();
    if (pos_ >= line_.size()) return Fail(index == 1 ? "a predicate IRI" : "a term");
    char c = line_[pos_];
    if (c == '<') {
        term.kind = TNtTerm::Iri;
        return ReadIri(term.value, index);
    }
    // "_" starts a blank node only where blanks are allowed and when ":" follows; otherwise the
    // switch below reports what this position expects.
    if (c == '_' && allowBlank && pos_ + 1 < line_.size() && line_[pos_ + 1] == ':') {
        term.kind = TNtTerm::Blank;
        return ReadBlank(term.value);
    }
    if (c == '"' && allowLiteral) {
        term.kind = TNtTerm::Literal;
        return ReadLiteral(term, index);
    }
    switch (index) {
        case 0:
            return Fail("a subject (an IRI or a blank node)");
        case 1:
            return Fail("a predicate IRI");
        case 2:
            return Fail("an object (an IRI, a blank node or a literal)");
        default:
            return Fail("a graph label or \".\"");
    }
}

bool TNtLineParser::Parse(std::string_view line) {
    line_ = line;
    pos_ = 0;
    error_.clear();
    // Subject: an IRI or a blank node; predicate: an IRI only; object: any of the three. The order
    // matters, since each read advances pos_.
    if (!ReadTerm(0, false, true) || !ReadTerm(1, false, false) || !ReadTerm(2, true, true))
        return false;
    // Cleared here, so N-Triples lines and quads without a graph report an empty graph term.
    terms_[3] = TNtTerm();
    SkipSpace();
    // In quads mode a fourth term is tried only when "." does not follow the object; a graph may
    // be an IRI or a blank node, never a literal.
    if (syntax_ == kQuads && pos_ < line_.size() && line_[pos_] != '.' && !ReadTerm(3, false, true))
        return false;
    SkipSpace();
    if (pos_ >= line_.size() || line_[pos_] != '.')
        return Fail(syntax_ == kQuads ? "a graph label or \".\"" : "\".\" after the object");
    ++pos_;
    SkipSpace();
    // After the "." only white space or a "#" comment may follow.
    if (pos_ < line_.size() && line_[pos_] != '#') return Fail("the end of the line after \".\"");
    return true;
}

}  // namespace velmora
