/*
 * Small text helpers for RDF terms: guessing a file's serialization from its extension, removing
 * angle brackets from IRIs, reducing an IRI or prefixed name to a short local name, and cutting a
 * trailing # comment from a Turtle line.
 */
#include "URdfUtil.h"

#include <algorithm>
#include <array>

#include "rdf/text/UStringUtil.h"

namespace velmora {

// Matches the lower-cased text after the last dot of the final path segment, so "/d/Data.TTL"
// gives "turtle". A name with no dot, or with an extension not in the table, gives "xml".
std::string RdfKindOfFile(std::string_view fileName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kinds = {{
        {"rdf", "xml"},      {"rdfs", "xml"},     {"owl", "xml"},     {"n3", "n3"},
        {"ttl", "turtle"},   {"nt", "ntriples"},  {"ntriples", "ntriples"},
        {"trix", "trix"},    {"xhtml", "rdfa"},   {"html", "rdfa"},   {"svg", "rdfa"},
        {"nq", "nquads"},    {"trig", "trig"},    {"jsonld", "jsonld"}, {"json", "jsonld"},
        {"xml", "xml"},      {"", "xml"},
    }};
    std::size_t slash = fileName.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    std::string ext;
    if (dot != std::string_view::npos) {
        ext = std::string(name.substr(dot + 1));
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    for (const auto& [e, kind] : kinds)
        if (e == ext) return std::string(kind);
    return "xml";
}

std::string_view StripAngleBrackets(std::string_view term) {
    if (term.size() >= 2 && term.front() == '<' && term.back() == '>') {
        // The result runs from after "<" up to the first ">", so "<a>" yields "a".
        std::size_t close = term.find('>', 1);
        return term.substr(1, close - 1);
    }
    return term;
}

std::string LocalName(std::string_view term) {
    std::string_view text = StripAngleBrackets(term);
    std::size_t scheme = text.find("http://");
    if (scheme != std::string_view::npos) {
        text = text.substr(scheme + 7);
    } else if ((scheme = text.find("https://")) != std::string_view::npos) {
        text = text.substr(scheme + 8);
    }
    std::size_t hash = text.rfind('#');
    if (hash != std::string_view::npos) return std::string(text.substr(hash + 1));
    if (!text.empty() && text.front() == ':') return std::string(text.substr(1));
    if (!text.empty() && text.front() == '@') return std::string(text.substr(1));
    std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        std::string out(text);
        out[colon] = '_';
        return out;
    }
    std::size_t slash = text.rfind('/');
    if (slash != std::string_view::npos) return std::string(text.substr(slash + 1));
    return std::string(text);
}

std::string_view StripTrailingComment(std::string_view line) {
    std::size_t hash = line.find('#');
    if (hash == std::string_view::npos) return line;
    // Most lines with a "#" hold it inside an IRI: a ">" after it settles that
    // with one scan.
    if (line.find('>', hash + 1) != std::string_view::npos) return line;
    // No ">" follows the "#", so the part before it counts as a finished statement only when it
    // holds a ";" or ".": "ex:a ex:p \"x\" . # note" becomes "ex:a ex:p \"x\" .", while a line
    // with neither is kept whole.
    std::string_view before = line.substr(0, hash);
    if (before.find(';') != std::string_view::npos || before.find('.') != std::string_view::npos)
        return TrimView(before);
    return line;
}

}  // namespace velmora
