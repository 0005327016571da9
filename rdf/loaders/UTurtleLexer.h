#pragma once
// The tokens of Turtle (and of the Turtle subset of N3), read from a line
// reader: IRIs, prefixed names, blank-node labels, strings in all four quote
// forms (long ones across lines), language tags, "^^", numbers, booleans, "a",
// punctuation and the directive keywords. Escapes are decoded; IRIs are not
// resolved (the parser knows the base). Comments and white space between
// tokens, line breaks included, are skipped.
//
// A token the grammar does not allow comes back as kError with a message, and
// the text it covered is consumed, so that reading goes on after it (a string
// with a bad escape is consumed to its closing quote).
//
// The reader is not owned; it must be open and outlive the lexer.

#include <cstdint>
#include <string>

namespace velmora {

class TBlockTextReader;

struct TTurtleToken {
    enum TType : std::uint8_t {
        kEnd,           // no more tokens
        kError,         // text: what is wrong
        kIri,           // text: the IRI between "<" and ">", escapes decoded
        kPrefixedName,  // prefix: the name before ":"; text: the local part, escapes decoded
        kBlankLabel,    // text: the label with its "_:"
        kString,        // text: the string's value
        kLangTag,       // text: the tag without "@" (also "@prefix" and "@base")
        kDatatypeMark,  // "^^"
        kInteger,       // text: the number as written
        kDecimal,
        kDouble,
        kTrue,
        kFalse,
        kA,
        kDot,
        kSemicolon,
        kComma,
        kOpenBracket,
        kCloseBracket,
        kOpenParen,
        kCloseParen,
        kSparqlPrefix,  // PREFIX, any case
        kSparqlBase,    // BASE, any case
    };
    TType type = kEnd;
    std::string text;
    std::string prefix;
    std::int64_t line = 0;  // where the token starts
};

class TTurtleLexer {
public:
    explicit TTurtleLexer(TBlockTextReader& reader) : reader_(reader) {}
    TTurtleLexer(const TTurtleLexer&) = delete;
    TTurtleLexer& operator=(const TTurtleLexer&) = delete;

    // Forgets the current line; call after the reader was rewound.
    void Reset();
    // Reads the next token into token, reusing its buffers.
    void Next(TTurtleToken& token);

private:
    // Moves past white space and comments, reading lines as needed; false at
    // the end of the text.
    bool SkipSpace();
    bool NextLine();
    void Fail(TTurtleToken& token, std::string message);
    void ReadIri(TTurtleToken& token);
    void ReadString(TTurtleToken& token, char quote);
    void ReadLongString(TTurtleToken& token, char quote);
    void ReadNumber(TTurtleToken& token);
    void ReadWord(TTurtleToken& token);
    bool ReadLocalName(TTurtleToken& token);
    void ReadBlankLabel(TTurtleToken& token);
    void ReadLangTag(TTurtleToken& token);

    TBlockTextReader& reader_;
    const char* line_ = nullptr;  // the reader's current line
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool haveLine_ = false;
    std::string raw_;  // undecoded text of a string or IRI with escapes
};

}  // namespace velmora
