/*
 * Splits Turtle text into tokens for a parser that calls Next over and over. The current line is
 * held as a pointer, size and position into the reader's line. Whitespace, comments and long
 * strings cross line breaks through NextLine; every other token must end on the line where it
 * starts. Each Read method starts at pos_, leaves pos_ after what it consumed, and fills the
 * token's type, text and prefix. An error becomes a kError token whose text is the message, and
 * each error path still consumes at least one character.
 */
#include "rdf/loaders/UTurtleLexer.h"

#include <fmt/format.h>

#include <cstring>

#include "rdf/loaders/UNtLineParser.h"
#include "text/UBlockTextReader.h"

namespace velmora {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Any byte of a multi-byte UTF-8 sequence, so non-ASCII characters pass the name tests one byte at
// a time.
bool IsHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// PN_CHARS of the grammar, with every non-ASCII character admitted.
bool IsNameChar(char c) {
    return IsAlpha(c) || IsDigit(c) || c == '_' || c == '-' || IsHigh(c);
}

// Characters a local name may carry behind a backslash.
bool IsLocalEscape(char c) {
    // strchr would find the string's terminator for '\0', so that byte is excluded explicitly.
    return std::strchr("_~.-!$&'()*+,;=/?#@%", c) != nullptr && c != '\0';
}

// Setting bit 0x20 folds ASCII case, so "prefix", "Prefix" and "PREFIX" all match "PREFIX".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

// Shortens text quoted in error messages to 30 bytes plus "...".
std::string Shown(std::string_view text) {
    return text.size() > 30 ? std::string(text.substr(0, 30)) + "..." : std::string(text);
}

}  // namespace

void TTurtleLexer::Reset() {
    line_ = nullptr;
    size_ = pos_ = 0;
    haveLine_ = false;
}

// At end of input, haveLine_ goes false and the position is cleared, so the next SkipSpace tries
// the reader again and keeps returning false.
bool TTurtleLexer::NextLine() {
    if (!reader_.HasNext()) {
        haveLine_ = false;
        size_ = pos_ = 0;
        return false;
    }
    reader_.ReadLine();
    std::string_view line = reader_.CurrentLineView();
    line_ = line.data();
    size_ = line.size();
    pos_ = 0;
    haveLine_ = true;
    return true;
}

// Returns false only when the input ends; a "#" discards the rest of the line, and an exhausted
// line pulls in the next one.
bool TTurtleLexer::SkipSpace() {
    for (;;) {
        if (!haveLine_ || pos_ >= size_) {
            if (!NextLine()) return false;
            continue;
        }
        char c = line_[pos_];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            ++pos_;
        } else if (c == '#') {
            pos_ = size_;
        } else {
            return true;
        }
    }
}

// The message takes the place of the token text; the callers decide where pos_ is left.
void TTurtleLexer::Fail(TTurtleToken& token, std::string message) {
    token.type = TTurtleToken::kError;
    token.text = std::move(message);
}

namespace {

// The token of a punctuation character that is a token by itself.
TTurtleToken::TType PunctuationType(char c) {
    // Called only for the six characters listed in Next, so the default stands for ")".
    switch (c) {
        case ';':
            return TTurtleToken::kSemicolon;
        case ',':
            return TTurtleToken::kComma;
        case '[':
            return TTurtleToken::kOpenBracket;
        case ']':
            return TTurtleToken::kCloseBracket;
        case '(':
            return TTurtleToken::kOpenParen;
        default:
            return TTurtleToken::kCloseParen;
    }
}

}  // namespace

// Text and prefix are cleared because ReadLocalName appends to token.text rather than assigning
// it.
void TTurtleLexer::Next(TTurtleToken& token) {
    token.text.clear();
    token.prefix.clear();
    if (!SkipSpace()) {
        token.type = TTurtleToken::kEnd;
        token.line = reader_.LineNo();
        return;
    }
    // The line is taken after SkipSpace, so a token that follows blank lines reports the line it
    // is actually on.
    token.line = reader_.LineNo();
    char c = line_[pos_];
    char next = pos_ + 1 < size_ ? line_[pos_ + 1] : '\0';
    switch (c) {
        case '<':
            ReadIri(token);
            return;
        case '"':
        case '\'':
            ReadString(token, c);
            return;
        case '@':
            ReadLangTag(token);
            return;
        case '.':
            // A dot followed by a digit starts a number such as ".5"; otherwise it ends a
            // statement.
            if (IsDigit(next)) {
                ReadNumber(token);
            } else {
                ++pos_;
                token.type = TTurtleToken::kDot;
            }
            return;
        case ';':
        case ',':
        case '[':
        case ']':
        case '(':
        case ')':
            ++pos_;
            token.type = PunctuationType(c);
            return;
        case '^':
            // A lone "^" still consumes one character, so the next call moves on.
            pos_ += next == '^' ? 2 : 1;
            if (next == '^') {
                token.type = TTurtleToken::kDatatypeMark;
            } else {
                Fail(token, "expected \"^^\" before a datatype, found a single \"^\"");
            }
            return;
        // A prefixed name with an empty prefix, such as ":name"; token.prefix stays empty.
        case ':':
            ++pos_;
            token.type = TTurtleToken::kPrefixedName;
            ReadLocalName(token);
            return;
        case '_':
            if (next == ':') {
                ReadBlankLabel(token);
                return;
            }
            // "_" not followed by ":" falls through to the unexpected-character error.
            break;
        case '+':
        case '-':
            ReadNumber(token);
            return;
        default:
            if (IsDigit(c)) {
                ReadNumber(token);
                return;
            }
            if (IsAlpha(c) || IsHigh(c)) {
                ReadWord(token);
                return;
            }
    }
    // One character (all bytes of a UTF-8 sequence) the grammar has no use for.
    std::size_t start = pos_++;
    while (pos_ < size_ && (static_cast<unsigned char>(line_[pos_]) & 0xC0) == 0x80) ++pos_;
    Fail(token, fmt::format("unexpected \"{}\"", std::string_view(line_ + start, pos_ - start)));
}

// An IRI must close on its own line; the first ">" ends it.
void TTurtleLexer::ReadIri(TTurtleToken& token) {
    const char* start = line_ + pos_ + 1;
    const char* close = static_cast<const char*>(std::memchr(start, '>', size_ - pos_ - 1));
    if (!close) {
        Fail(token, fmt::format("an IRI is not closed by \">\" on its line: <{}",
                                Shown(std::string_view(start, line_ + size_ - start))));
        pos_ = size_;
        return;
    }
    std::string_view text(start, close - start);
    pos_ = close - line_ + 1;
    // The excluded set includes the backslash, so an IRI with no excluded byte holds no escapes
    // and can be copied as it stands.
    bool plain = true;
    for (char c : text) {
        if (ExcludedFromIri(static_cast<unsigned char>(c))) {
            plain = false;
            break;
        }
    }
    if (plain) {
        token.type = TTurtleToken::kIri;
        token.text.assign(text);
        return;
    }
    std::string bad;
    if (!DecodeIri(text, token.text, bad)) {
        Fail(token, fmt::format("an IRI may not hold {}: <{}>", bad, Shown(text)));
        return;
    }
    token.type = TTurtleToken::kIri;
}

void TTurtleLexer::ReadString(TTurtleToken& token, char quote) {
    // Three quotes of the same kind open a long string; an empty short string "" falls through to
    // the scan below.
    if (pos_ + 2 < size_ && line_[pos_ + 1] == quote && line_[pos_ + 2] == quote) {
        ReadLongString(token, quote);
        return;
    }
    std::size_t start = pos_ + 1;
    std::size_t i = start;
    bool escaped = false;
    // A backslash skips the character after it, so an escaped quote does not end the string;
    // decoding waits until the closing quote is found.
    while (i < size_ && line_[i] != quote) {
        if (line_[i] == '\\') {
            escaped = true;
            ++i;
        }
        ++i;
    }
    if (i >= size_) {
        pos_ = size_;
        Fail(token, fmt::format("a string is not closed by {} on its line", quote));
        return;
    }
    pos_ = i + 1;
    std::string_view text(line_ + start, i - start);
    if (!escaped) {
        token.type = TTurtleToken::kString;
        token.text.assign(text);
        return;
    }
    std::string bad;
    if (!DecodeStringEscapes(text, token.text, bad)) {
        Fail(token, fmt::format("\"{}\" is not an escape of a string", bad));
        return;
    }
    token.type = TTurtleToken::kString;
}

// raw_ gathers the content with escapes still written out, so the decoding step sees them exactly
// as they stood in the input.
void TTurtleLexer::ReadLongString(TTurtleToken& token, char quote) {
    pos_ += 3;
    raw_.clear();
    bool escaped = false;
    for (;;) {
        while (pos_ < size_) {
            char c = line_[pos_];
            if (c == '\\') {
                escaped = true;
                // An escape is copied together with its next character, so an escaped quote is
                // never counted toward the closing run.
                raw_.append(line_ + pos_, std::min<std::size_t>(2, size_ - pos_));
                pos_ += 2;
                continue;
            }
            if (c != quote) {
                raw_.push_back(c);
                ++pos_;
                continue;
            }
            std::size_t run = 0;
            while (pos_ + run < size_ && line_[pos_ + run] == quote && run < 3) ++run;
            if (run == 3) {
                // The first three quotes in a row close the string, as the
                // grammar reads it; a fourth starts the next token.
                pos_ += 3;
                if (!escaped) {
                    token.type = TTurtleToken::kString;
                    std::swap(token.text, raw_);
                    return;
                }
                std::string bad;
                if (!DecodeStringEscapes(raw_, token.text, bad)) {
                    Fail(token, fmt::format("\"{}\" is not an escape of a string", bad));
                    return;
                }
                token.type = TTurtleToken::kString;
                return;
            }
            // One or two quotes are content; for example "a""b" inside triple quotes keeps both
            // quotes in the text.
            raw_.append(run, quote);
            pos_ += run;
        }
        // The break of the line just finished becomes part of the content, so the string keeps its
        // line endings.
        std::string_view lineBreak = reader_.LineBreak();  // of the line just read
        if (!NextLine()) {
            Fail(token, "a long string is not closed before the end of the file");
            return;
        }
        raw_.append(lineBreak);
    }
}

// Follows the grammar's INTEGER, DECIMAL and DOUBLE forms: "1.5e3" gives a double, "1.5" a
// decimal, "12" an integer. "1.e5" is a double because an exponent follows integer digits. In "1."
// the dot is not taken and stays behind as the end of the statement.
void TTurtleLexer::ReadNumber(TTurtleToken& token) {
    std::size_t start = pos_;
    std::size_t i = pos_;
    if (line_[i] == '+' || line_[i] == '-') ++i;
    std::size_t intDigits = 0;
    while (i < size_ && IsDigit(line_[i])) ++i, ++intDigits;
    std::size_t fracDigits = 0;
    bool dot = false;
    // A "." is part of the number only when digits or an exponent follow;
    // otherwise it ends the statement.
    if (i < size_ && line_[i] == '.') {
        std::size_t j = i + 1;
        while (j < size_ && IsDigit(line_[j])) ++j, ++fracDigits;
        bool exponentFollows = j < size_ && (line_[j] == 'e' || line_[j] == 'E');
        if (fracDigits > 0 || (exponentFollows && intDigits > 0)) {
            dot = true;
            i = j;
        } else {
            fracDigits = 0;
        }
    }
    bool exponent = false;
    // An exponent needs a digit before it and at least one digit of its own; in "1e" the "e" is
    // left for the next token.
    if (i < size_ && (line_[i] == 'e' || line_[i] == 'E') && (intDigits > 0 || fracDigits > 0)) {
        std::size_t j = i + 1;
        if (j < size_ && (line_[j] == '+' || line_[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < size_ && IsDigit(line_[j])) ++j, ++expDigits;
        if (expDigits > 0) {
            exponent = true;
            i = j;
        }
    }
    // A sign with no digits, as in "+x" or "-.", fails and moves at least one character on.
    if (intDigits == 0 && fracDigits == 0) {
        pos_ = i > start ? i : start + 1;
        Fail(token, fmt::format(
                        "expected a number at \"{}\"",
                        std::string_view(line_ + start, std::min<std::size_t>(size_ - start, 10))));
        return;
    }
    pos_ = i;
    token.text.assign(line_ + start, i - start);
    // An exponent outranks a dot when the type is chosen.
    token.type = exponent ? TTurtleToken::kDouble
                 : dot    ? TTurtleToken::kDecimal
                          : TTurtleToken::kInteger;
}

// Dots are read as part of a word so that a prefix such as "ex.a:" stays whole; when no ":"
// follows, trailing dots are handed back, so "a." gives the keyword a and then a dot.
void TTurtleLexer::ReadWord(TTurtleToken& token) {
    std::size_t start = pos_;
    std::size_t i = pos_;
    while (i < size_ && (IsNameChar(line_[i]) || line_[i] == '.')) ++i;
    if (i < size_ && line_[i] == ':') {
        std::string_view prefix(line_ + start, i - start);
        pos_ = i + 1;
        // The local name is still read so that the next call starts after the whole bad token.
        if (prefix.back() == '.') {
            ReadLocalName(token);
            Fail(token, fmt::format("a prefix may not end with \".\": {}:", prefix));
            return;
        }
        token.prefix.assign(prefix);
        token.type = TTurtleToken::kPrefixedName;
        ReadLocalName(token);
        return;
    }
    while (i > start && line_[i - 1] == '.') --i;
    std::string_view word(line_ + start, i - start);
    pos_ = i;
    if (word == "a") {
        token.type = TTurtleToken::kA;
    } else if (word == "true") {
        token.type = TTurtleToken::kTrue;
        token.text = "true";
    } else if (word == "false") {
        token.type = TTurtleToken::kFalse;
        token.text = "false";
    } else if (EqualsIgnoringCase(word, "PREFIX")) {
        token.type = TTurtleToken::kSparqlPrefix;
    } else if (EqualsIgnoringCase(word, "BASE")) {
        token.type = TTurtleToken::kSparqlBase;
    } else {
        Fail(token,
             fmt::format("unexpected word \"{}\" (a prefixed name needs its \":\")", Shown(word)));
    }
}

// Appends to token.text. A name may not start with "-" or "."; "%XX" is kept as its three
// characters; "\x" stores the x alone. For example "a.b." yields "a.b" and leaves pos_ on the
// final dot.
bool TTurtleLexer::ReadLocalName(TTurtleToken& token) {
    std::size_t rawDots = 0;  // trailing unescaped "." read so far
    std::size_t first = pos_;
    while (pos_ < size_) {
        char c = line_[pos_];
        if (IsNameChar(c) || c == ':' || c == '.') {
            if (pos_ == first && (c == '-' || c == '.')) break;
            token.text.push_back(c);
            // An escaped dot resets the count, so "a\." keeps its dot.
            rawDots = c == '.' ? rawDots + 1 : 0;
            ++pos_;
        } else if (c == '%' && pos_ + 2 < size_ + 0 && IsHex(line_[pos_ + 1]) &&
                   IsHex(line_[pos_ + 2])) {
            token.text.append(line_ + pos_, 3);
            rawDots = 0;
            pos_ += 3;
        } else if (c == '\\' && pos_ + 1 < size_ && IsLocalEscape(line_[pos_ + 1])) {
            token.text.push_back(line_[pos_ + 1]);
            rawDots = 0;
            pos_ += 2;
        } else if (c == '\\' || c == '%') {
            std::size_t start = pos_;
            pos_ = std::min(size_, pos_ + 2);
            Fail(token, fmt::format("\"{}\" is not allowed in a prefixed name",
                                    std::string_view(line_ + start, pos_ - start)));
            // The token is already an error, so callers can ignore the false.
            return false;
        } else {
            break;
        }
    }
    // A name never ends with ".": that one ends the statement.
    token.text.resize(token.text.size() - rawDots);
    pos_ -= rawDots;
    return true;
}

// The token text keeps its "_:" prefix. The first label character may be a digit but not "-" or
// ".".
void TTurtleLexer::ReadBlankLabel(TTurtleToken& token) {
    std::size_t start = pos_;
    std::size_t i = pos_ + 2;
    if (i >= size_ || !(IsNameChar(line_[i]) && line_[i] != '-')) {
        pos_ = i;
        Fail(token, "expected a blank-node label after \"_:\"");
        return;
    }
    while (i < size_ && (IsNameChar(line_[i]) || line_[i] == '.')) ++i;
    while (line_[i - 1] == '.') --i;
    pos_ = i;
    token.type = TTurtleToken::kBlankLabel;
    token.text.assign(line_ + start, i - start);
}

// Directives such as "@prefix" and "@base" arrive here as language tags too, which is why the
// error message also names directives.
void TTurtleLexer::ReadLangTag(TTurtleToken& token) {
    std::size_t start = ++pos_;
    while (pos_ < size_ && IsAlpha(line_[pos_])) ++pos_;
    if (pos_ == start) {
        Fail(token, "expected a language tag or a directive after \"@\"");
        return;
    }
    // Each subtag needs a letter or digit after its "-"; in "@en-" the trailing "-" is left
    // unread, giving "en".
    while (pos_ + 1 < size_ && line_[pos_] == '-' &&
           (IsAlpha(line_[pos_ + 1]) || IsDigit(line_[pos_ + 1]))) {
        ++pos_;
        while (pos_ < size_ && (IsAlpha(line_[pos_]) || IsDigit(line_[pos_]))) ++pos_;
    }
    token.type = TTurtleToken::kLangTag;
    token.text.assign(line_ + start, pos_ - start);
}

}  // namespace velmora
