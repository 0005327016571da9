#pragma once
// Shared pieces of the conformance and differential tests of the loaders: the
// W3C RDF 1.1 suites' manifests, a reader for the canonical N-Triples/N-Quads
// they (and serdi/rapper) write, and a matcher that pairs the rows a loader
// stored with the rows expected of its view, renaming blank nodes consistently.
//
// The reader here is deliberately independent of the loaders: it only has to
// read canonical output (one statement per line, escapes as serdi and the
// suites write them), so it cannot share a fault with the code under test.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "text/UStringUtil.h"

namespace velmora::test::w3c {

inline std::string SuiteDir(const std::string& suite) {
    return std::string(VELMORA_TEST_DATA) + "/w3c/" + suite;
}

struct Term {
    enum Kind { None, Iri, Blank, Literal };
    Kind kind = None;
    std::string value;     // IRI, blank label without "_:", or the literal's text
    std::string lang;      // literal language tag
    std::string datatype;  // literal datatype IRI (empty for plain and tagged)
    bool operator==(const Term&) const = default;
};

struct Statement {
    Term s, p, o, g;
};

inline void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads canonical N-Triples or N-Quads text; throws std::runtime_error naming
// the line for anything else.
class CanonicalReader {
public:
    static std::vector<Statement> Read(const std::string& text) {
        std::vector<Statement> out;
        std::istringstream in(text);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            CanonicalReader r(line, lineNo);
            r.Skip();
            if (r.AtEnd() || r.Peek() == '#') continue;
            Statement st;
            st.s = r.ReadTerm();
            st.p = r.ReadTerm();
            st.o = r.ReadTerm();
            r.Skip();
            if (r.Peek() != '.') st.g = r.ReadTerm();
            r.Skip();
            r.Expect('.');
            out.push_back(std::move(st));
        }
        return out;
    }

private:
    CanonicalReader(const std::string& line, int lineNo) : line_(line), lineNo_(lineNo) {}

    bool AtEnd() const { return pos_ >= line_.size(); }
    char Peek() const { return AtEnd() ? '\0' : line_[pos_]; }
    void Skip() {
        while (!AtEnd() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r'))
            ++pos_;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("line " + std::to_string(lineNo_) + ": " + what + ": " + line_);
    }
    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected ") + c);
        ++pos_;
    }
    unsigned long Hex(int digits) {
        if (pos_ + digits > line_.size()) Fail("short escape");
        unsigned long v = std::stoul(line_.substr(pos_, digits), nullptr, 16);
        pos_ += digits;
        return v;
    }
    // Text up to the closing character with ECHAR/UCHAR escapes decoded.
    std::string Until(char close) {
        std::string out;
        while (!AtEnd() && line_[pos_] != close) {
            char c = line_[pos_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = line_[pos_++];
            switch (e) {
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case '"':
                    out += '"';
                    break;
                case '\'':
                    out += '\'';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case 'u':
                    AppendUtf8(out, Hex(4));
                    break;
                case 'U':
                    AppendUtf8(out, Hex(8));
                    break;
                default:
                    Fail("bad escape");
            }
        }
        Expect(close);
        return out;
    }
    Term ReadTerm() {
        Skip();
        Term t;
        if (Peek() == '<') {
            ++pos_;
            t.kind = Term::Iri;
            t.value = Until('>');
        } else if (line_.compare(pos_, 2, "_:") == 0) {
            pos_ += 2;
            t.kind = Term::Blank;
            std::size_t end = line_.find_first_of(" \t", pos_);
            t.value = line_.substr(pos_, end - pos_);
            if (!t.value.empty() && t.value.back() == '.') t.value.pop_back();
            pos_ += t.value.size();
        } else if (Peek() == '"') {
            ++pos_;
            t.kind = Term::Literal;
            t.value = Until('"');
            if (Peek() == '@') {
                ++pos_;
                std::size_t end = line_.find_first_of(" \t", pos_);
                t.lang = line_.substr(pos_, end - pos_);
                pos_ += t.lang.size();
            } else if (line_.compare(pos_, 2, "^^") == 0) {
                pos_ += 2;
                Expect('<');
                t.datatype = Until('>');
            }
        } else {
            Fail("expected a term");
        }
        return t;
    }

    const std::string& line_;
    int lineNo_;
    std::size_t pos_ = 0;
};

inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Standard output of a command (stderr discarded); exit status in status.
inline std::string RunCommand(const std::string& command, int& status) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                               pclose);
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
    status = pclose(pipe.release());
    return out;
}

// What serdi reads from a document (syntax "turtle", "ntriples", "nquads"), as
// statements. base: the document's base IRI. Fails the test when serdi does.
inline std::vector<Statement> Serdi(const std::string& path, const std::string& syntax,
                                    const std::string& base = "") {
    int status = 0;
    std::string out =
        RunCommand("serdi -i " + syntax + " -o " + (syntax == "nquads" ? "nquads" : "ntriples") +
                       " " + ShellQuote(path) + (base.empty() ? "" : " " + ShellQuote(base)),
                   status);
    EXPECT_EQ(status, 0) << "serdi failed on " << path;
    return CanonicalReader::Read(out);
}

// What rapper reads from an RDF/XML document, as statements.
inline std::vector<Statement> Rapper(const std::string& path, const std::string& base = "") {
    int status = 0;
    std::string out = RunCommand("rapper -q -i rdfxml -o ntriples " + ShellQuote(path) +
                                     (base.empty() ? "" : " " + ShellQuote(base)),
                                 status);
    EXPECT_EQ(status, 0) << "rapper failed on " << path;
    return CanonicalReader::Read(out);
}

struct ManifestEntry {
    std::string name, type, action, result;
};

// The entries of a suite's manifest.ttl: name, test type (the rdft: local
// name), action and result file names. The manifests are regular enough for a
// pattern; each entry is "<#name> rdf:type|a rdft:Type ; ... ." up to a line
// holding only "."; entries on comment lines are left out.
inline std::vector<ManifestEntry> ReadManifest(const std::string& suiteDir) {
    std::string text = ReadFileText(suiteDir + "/manifest.ttl");
    std::vector<ManifestEntry> out;
    static const std::regex head(R"(<#([^>]+)>\s+(?:rdf:type|a)\s+rdft:(\w+))");
    static const std::regex action(R"(mf:action\s+<([^>]+)>)");
    static const std::regex result(R"(mf:result\s+<([^>]+)>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), head);
         it != std::sregex_iterator(); ++it) {
        // Withdrawn tests stay in a manifest as comment lines.
        std::size_t lineStart = text.rfind('\n', it->position());
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (text.compare(lineStart, 1, "#") == 0) continue;
        ManifestEntry e;
        e.name = (*it)[1];
        e.type = (*it)[2];
        std::size_t from = it->position() + it->length();
        std::size_t to = text.find("\n<#", from);
        std::string body =
            text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        std::smatch m;
        if (std::regex_search(body, m, action)) e.action = m[1];
        if (std::regex_search(body, m, result)) e.result = m[1];
        out.push_back(std::move(e));
    }
    return out;
}

// One field of an expected row: a blank node (paired with a stored "_:" label
// through one renaming for the whole document) or any of the accepted texts.
struct Field {
    std::string blank;               // label in the expected graph; empty for texts
    std::vector<std::string> texts;  // accepted stored texts
};

inline Field Text(std::string t) {
    return Field{"", {std::move(t)}};
}
inline Field AnyOf(std::vector<std::string> texts) {
    return Field{"", std::move(texts)};
}
inline Field BlankField(std::string label) {
    return Field{std::move(label), {}};
}

using ExpectedRow = std::array<Field, 5>;

inline std::string Describe(const ExpectedRow& e) {
    std::string out = "{";
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (i) out += " | ";
        if (!e[i].blank.empty()) {
            out += "_:" + e[i].blank;
        } else {
            for (std::size_t j = 0; j < e[i].texts.size(); ++j)
                out += (j ? " or " : "") + e[i].texts[j];
        }
    }
    return out + "}";
}

// Pairs stored rows with expected rows one to one, the blank nodes renamed
// consistently (a backtracking search; the suites' documents are small).
// Returns an empty string on success, else what could not be paired.
class RowMatcher {
public:
    RowMatcher(const std::vector<Row>& actual, const std::vector<ExpectedRow>& expected)
        : actual_(actual), expected_(expected), used_(actual.size(), false) {}

    std::string Match() {
        if (actual_.size() != expected_.size()) return Mismatch("row counts differ");
        if (Search(0)) return "";
        return Mismatch(steps_ > kMaxSteps ? "search gave up" : "no pairing");
    }

private:
    static constexpr long kMaxSteps = 2000000;

    static const std::string& FieldOf(const Row& r, std::size_t i) {
        switch (i) {
            case 0:
                return r.s;
            case 1:
                return r.p;
            case 2:
                return r.o;
            case 3:
                return r.g;
            default:
                return r.dt;
        }
    }

    bool Search(std::size_t i) {
        if (i == expected_.size()) return true;
        if (++steps_ > kMaxSteps) return false;
        for (std::size_t j = 0; j < actual_.size(); ++j) {
            if (used_[j]) continue;
            std::vector<std::string> bound;
            if (!Fits(expected_[i], actual_[j], bound)) {
                Unbind(bound);
                continue;
            }
            used_[j] = true;
            if (Search(i + 1)) return true;
            used_[j] = false;
            Unbind(bound);
        }
        return false;
    }

    bool Fits(const ExpectedRow& e, const Row& a, std::vector<std::string>& bound) {
        for (std::size_t f = 0; f < e.size(); ++f) {
            const std::string& v = FieldOf(a, f);
            if (e[f].blank.empty()) {
                bool any = false;
                for (const auto& t : e[f].texts) any = any || t == v;
                if (!any) return false;
                continue;
            }
            if (v.rfind("_:", 0) != 0) return false;
            auto it = toActual_.find(e[f].blank);
            if (it != toActual_.end()) {
                if (it->second != v) return false;
                continue;
            }
            if (toExpected_.count(v)) return false;
            toActual_[e[f].blank] = v;
            toExpected_[v] = e[f].blank;
            bound.push_back(e[f].blank);
        }
        return true;
    }

    void Unbind(std::vector<std::string>& bound) {
        for (const auto& label : bound) {
            toExpected_.erase(toActual_[label]);
            toActual_.erase(label);
        }
        bound.clear();
    }

    // Whether the row could pair with the expected one under some renaming.
    static bool Loosely(const ExpectedRow& e, const Row& a) {
        for (std::size_t f = 0; f < e.size(); ++f) {
            const std::string& v = FieldOf(a, f);
            if (!e[f].blank.empty()) {
                if (v.rfind("_:", 0) != 0) return false;
                continue;
            }
            bool any = false;
            for (const auto& t : e[f].texts) any = any || t == v;
            if (!any) return false;
        }
        return true;
    }

    std::string Mismatch(const std::string& why) const {
        std::ostringstream s;
        s << why << "\n";
        for (const auto& e : expected_) {
            bool any = false;
            for (const auto& a : actual_) any = any || Loosely(e, a);
            if (!any) s << "nothing stored for " << Describe(e) << "\n";
        }
        for (const auto& a : actual_) {
            bool any = false;
            for (const auto& e : expected_) any = any || Loosely(e, a);
            if (!any) s << "not expected: " << a << "\n";
        }
        s << "stored (" << actual_.size() << "):\n";
        for (const auto& r : actual_) s << "  " << r << "\n";
        s << "expected (" << expected_.size() << "):\n";
        for (const auto& e : expected_) s << "  " << Describe(e) << "\n";
        return s.str();
    }

    const std::vector<Row>& actual_;
    const std::vector<ExpectedRow>& expected_;
    std::vector<bool> used_;
    std::map<std::string, std::string> toActual_, toExpected_;
    long steps_ = 0;
};

inline std::string MatchRows(const std::vector<Row>& actual,
                             const std::vector<ExpectedRow>& expected) {
    return RowMatcher(actual, expected).Match();
}

constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema#";

}  // namespace velmora::test::w3c
