#pragma once
// Reads one line of N-Triples or N-Quads term by term, as the grammar of the
// two syntaxes defines the terms: IRIs (absolute, with \u and \U escapes),
// blank-node labels, literals with every escape decoded, a language tag or a
// datatype IRI, the graph label of a quad, the final "." and a comment.
//
// The terms are views into the line or into the parser's own buffers (where
// escapes had to be decoded); they stay valid until the next Parse.
//
// Typical use:
//   TNtLineParser parser(TNtLineParser::kQuads);
//   if (!parser.Parse(line)) Warn(parser.Error()); else Use(parser.Object().value);

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct TNtTerm {
    enum TKind : std::uint8_t { None, Iri, Blank, Literal };
    TKind kind = None;
    std::string_view value;     // IRI, blank label with its "_:", or the literal's text
    std::string_view lang;      // language tag of a literal, without "@"
    std::string_view datatype;  // datatype IRI of a literal
};

class TNtLineParser {
public:
    enum TSyntax { kTriples, kQuads };

    explicit TNtLineParser(TSyntax syntax) : syntax_(syntax) {}

    // Reads one statement line. Returns false (and Error() says what was
    // expected where) when the line is not one statement of the syntax.
    bool Parse(std::string_view line);

    const TNtTerm& Subject() const { return terms_[0]; }
    const TNtTerm& Predicate() const { return terms_[1]; }
    const TNtTerm& Object() const { return terms_[2]; }
    // Kind None for a triple, or a quad without a graph label.
    const TNtTerm& Graph() const { return terms_[3]; }
    const std::string& Error() const { return error_; }

private:
    bool ReadTerm(int index, bool allowLiteral, bool allowBlank);
    bool ReadIri(std::string_view& out, int buffer);
    bool ReadBlank(std::string_view& out);
    bool ReadLiteral(TNtTerm& term, int buffer);
    bool Fail(std::string_view expected);
    void SkipSpace();

    TSyntax syntax_;
    std::string_view line_;
    std::size_t pos_ = 0;
    TNtTerm terms_[4];
    // Decoded texts where a term held escapes: one per term, and one for the
    // object's datatype.
    std::string buffers_[5];
    std::string error_;
};

// Appends the UTF-8 encoding of a code point; lone surrogates and values past
// U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Decodes the escapes of a quoted string's content: \t \b \n \r \f \" \' \\,
// \uXXXX and \UXXXXXXXX (a surrogate pair written as two \u escapes becomes one
// character). Returns false and the offending escape in bad when one is not
// valid.
bool DecodeStringEscapes(std::string_view text, std::string& out, std::string& bad);

// Decodes \uXXXX and \UXXXXXXXX in an IRI and checks that no character the
// IRI grammar excludes (controls, space, <>"{}|^`\) is left; false and what is
// wrong in bad otherwise.
bool DecodeIri(std::string_view text, std::string& out, std::string& bad);

// True when the IRI starts with a scheme ("http:", "urn:").
bool HasScheme(std::string_view iri);

// True for the characters an IRI may not hold unescaped: controls, space and
// <>"{}|^`\.
bool ExcludedFromIri(unsigned char c);

}  // namespace velmora
