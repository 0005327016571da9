/*
 * Pure text helpers for RDF terms: the loader kind of a file name, a short column name for a term,
 * and RFC 3986 resolution of a relative IRI. ResolveIri cuts both IRIs with SplitIri, builds the
 * target path with MergePaths and RemoveDotSegments, and puts the parts back together with
 * JoinIri. The parts are views into the arguments.
 */
#include "rdf/triples/URdfUtil.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/UStringUtil.h"

namespace velmora {

std::string RdfKindOfFile(std::string_view fileName) {
    // The lowered extension must match an entry exactly. The empty entry covers names without a
    // dot and names ending in one. For example, "data/Foo.TTL" gives "turtle", while "notes.txt"
    // matches nothing and falls through to "xml".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kinds = {{
        {"rdf", "xml"},
        {"rdfs", "xml"},
        {"owl", "xml"},
        {"n3", "n3"},
        {"ttl", "turtle"},
        {"nt", "ntriples"},
        {"ntriples", "ntriples"},
        {"trix", "trix"},
        {"xhtml", "rdfa"},
        {"html", "rdfa"},
        {"svg", "rdfa"},
        {"nq", "nquads"},
        {"trig", "trig"},
        {"jsonld", "jsonld"},
        {"json", "jsonld"},
        {"xml", "xml"},
        {"", "xml"},
    }};
    // Cutting off the folder first keeps a dot in a folder name ("v1.2/data") from passing for an
    // extension.
    std::size_t slash = fileName.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    std::string ext;
    if (dot != std::string_view::npos) {
        ext = LowerText(name.substr(dot + 1));
    }
    for (const auto& [e, kind] : kinds)
        if (e == ext) return std::string(kind);
    return "xml";
}

std::string_view StripAngleBrackets(std::string_view term) {
    if (term.size() >= 2 && term.front() == '<' && term.back() == '>') {
        // The last character is '>', so a '>' is always found: "<a>b>" gives "a", and "<>" gives
        // an empty view. The result is a view into term.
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
    // Only the first colon is replaced: "foaf:name" gives "foaf_name", and "urn:a:b" gives
    // "urn_a:b".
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

namespace {

// The five components of an IRI reference; the optional ones remember whether
// they were present at all ("?" alone is an empty query, not none).
struct TIriParts {
    std::string_view scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

TIriParts SplitIri(std::string_view iri) {
    TIriParts p;
    std::size_t colon = iri.find(':');
    std::size_t firstDelim = iri.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 && colon < firstDelim &&
        std::isalpha(static_cast<unsigned char>(iri[0]))) {
        bool schemeChars = true;
        for (std::size_t i = 1; i < colon; ++i) {
            char c = iri[i];
            schemeChars = schemeChars && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' ||
                                          c == '-' || c == '.');
        }
        if (schemeChars) {
            p.hasScheme = true;
            p.scheme = iri.substr(0, colon);
            iri.remove_prefix(colon + 1);
        }
    }
    if (std::size_t hash = iri.find('#'); hash != std::string_view::npos) {
        p.hasFragment = true;
        p.fragment = iri.substr(hash + 1);
        iri = iri.substr(0, hash);
    }
    if (std::size_t q = iri.find('?'); q != std::string_view::npos) {
        p.hasQuery = true;
        p.query = iri.substr(q + 1);
        iri = iri.substr(0, q);
    }
    if (iri.substr(0, 2) == "//") {
        p.hasAuthority = true;
        std::size_t slash = iri.find('/', 2);
        p.authority =
            iri.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        iri = slash == std::string_view::npos ? std::string_view() : iri.substr(slash);
    }
    p.path = iri;
    return p;
}

// Follows RFC 3986 section 5.2.4: segments move from the front of in to out, and each "/.." drops
// the last segment from out. For "/a/b/../c", "/a" and "/b" move over; "/../c" becomes "/c" and
// out loses "/b"; the result is "/a/c".
std::string RemoveDotSegments(std::string_view in) {
    std::string out;
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            std::size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            std::size_t next = in.find('/', in.front() == '/' ? 1 : 0);
            if (next == std::string_view::npos) next = in.size();
            out.append(in.substr(0, next));
            in.remove_prefix(next);
        }
    }
    return out;
}

// The base path up to and including its last '/' is followed by the reference, so "/a/b" and "c"
// give "/a/c". A base with an authority but an empty path gives "/c".
std::string MergePaths(const TIriParts& base, std::string_view reference) {
    if (base.hasAuthority && base.path.empty()) return "/" + std::string(reference);
    std::size_t slash = base.path.rfind('/');
    if (slash == std::string_view::npos) return std::string(reference);
    return std::string(base.path.substr(0, slash + 1)) + std::string(reference);
}

// The flags, not empty views, decide whether "//", "?" and "#" are written, so an empty query "?"
// survives.
std::string JoinIri(std::string_view scheme, bool hasAuthority, std::string_view authority,
                    std::string_view path, bool hasQuery, std::string_view query, bool hasFragment,
                    std::string_view fragment) {
    std::string out;
    if (!scheme.empty()) {
        out.append(scheme);
        out.push_back(':');
    }
    if (hasAuthority) {
        out.append("//");
        out.append(authority);
    }
    out.append(path);
    if (hasQuery) {
        out.push_back('?');
        out.append(query);
    }
    if (hasFragment) {
        out.push_back('#');
        out.append(fragment);
    }
    return out;
}

}  // namespace

std::string ResolveIri(std::string_view base, std::string_view reference) {
    if (base.empty()) return std::string(reference);
    TIriParts r = SplitIri(reference);
    TIriParts b = SplitIri(base);
    if (r.hasScheme)
        return JoinIri(r.scheme, r.hasAuthority, r.authority, RemoveDotSegments(r.path), r.hasQuery,
                       r.query, r.hasFragment, r.fragment);
    if (r.hasAuthority)
        return JoinIri(b.scheme, true, r.authority, RemoveDotSegments(r.path), r.hasQuery, r.query,
                       r.hasFragment, r.fragment);
    if (r.path.empty()) {
        return JoinIri(b.scheme, b.hasAuthority, b.authority, b.path, r.hasQuery || b.hasQuery,
                       r.hasQuery ? r.query : b.query, r.hasFragment, r.fragment);
    }
    std::string path = r.path.front() == '/' ? RemoveDotSegments(r.path)
                                             : RemoveDotSegments(MergePaths(b, r.path));
    return JoinIri(b.scheme, b.hasAuthority, b.authority, path, r.hasQuery, r.query, r.hasFragment,
                   r.fragment);
}

}  // namespace velmora
