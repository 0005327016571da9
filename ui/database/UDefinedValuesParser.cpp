/*
 * Implements the three steps: Collect and Substitute work line by line through Lines, while
 * FillMacros scans characters with its own tracking of quotes and comments. Fill runs Collect on
 * the raw text, then Substitute, then FillMacros, so a "&&name" with a DEFINE is replaced before
 * any question and only undefined markers reach ask. Values is the state Collect fills and
 * Substitute reads; FillMacros keeps its answers in a local list, which is why it can be static.
 */
#include "ui/database/UDefinedValuesParser.h"

#include <cctype>
#include <vector>

#include "text/UStringUtil.h"

namespace velmora {

namespace {

// withBar is true for Substitute's names, which may contain "|"; FillMacros's names may not.
bool IsNameChar(char c, bool withBar) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (withBar && c == '|');
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t start = 0, at;
    while ((at = text.find(from, start)) != std::string::npos) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

// Words split at blanks and control characters; double quotes group words and
// are removed ("" inside quotes stands for one quote).
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote adds one quote: "a""b" gives the word a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                word += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            // An opening quote starts a word even when nothing follows, so "" yields one empty
            // word; DEFINE a="x y" yields DEFINE and a=x y.
            quoted = inWord = true;
        } else if (static_cast<unsigned char>(c) <= ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        // A trailing newline gives a final empty line and empty text gives one empty line; a "\r"
        // stays at the end of its line.
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

bool IsDefineCommand(const std::string& line) {
    std::string t = TrimLeft(line);
    // "DEFINE" must be followed by a blank or the end, so a line starting "DEFINED" is kept.
    return StartsWith(t, "DEFINE") && (t.size() == 6 || static_cast<unsigned char>(t[6]) <= ' ');
}

}  // namespace

void TDefinedValuesParser::Collect(const std::string& text) {
    Values.Clear();
    for (const std::string& line : Lines(text)) {
        // Unlike IsDefineCommand, "DEFINE" may appear anywhere in the line, even after other text;
        // such a line still defines but is not removed from the text.
        std::size_t at = line.find("DEFINE");
        if (at == std::string::npos) continue;
        // "DEFINE a = 1" becomes "DEFINE a=1": " =" is closed up first, then "= ".
        std::string define = ReplaceAll(ReplaceAll(line.substr(at), " =", "="), "= ", "=");
        std::vector<std::string> words = Words(define);
        // Starts at 1 to skip the first word, the one beginning with "DEFINE".
        for (std::size_t i = 1; i < words.size(); ++i) {
            std::size_t eq = words[i].find('=');
            // A word without "=" or starting with "=" is skipped; "a=" defines a as empty.
            if (eq == std::string::npos || eq == 0) continue;  // no name: nothing to define
            Values.Add(words[i].substr(0, eq), words[i].substr(eq + 1));
        }
    }
}

std::string TDefinedValuesParser::Substitute(const std::string& text) const {
    std::string kept;
    bool first = true;
    for (const std::string& line : Lines(text)) {
        if (IsDefineCommand(line)) continue;
        if (!first) kept += '\n';
        kept += line;
        first = false;
    }
    // With nothing defined only the DEFINE lines are dropped.
    if (Values.Count() == 0) return kept;
    std::string out;
    std::size_t i = 0;
    while (i < kept.size()) {
        // A marker with no defined name copies one "&" and rescans: in "&&&a" the first "&&" has
        // no name, one "&" is copied, then "&&a" is replaced.
        if (kept.compare(i, 2, "&&") == 0) {
            std::size_t end = i + 2;
            while (end < kept.size() && IsNameChar(kept[end], true)) ++end;
            std::string name = kept.substr(i + 2, end - i - 2);
            if (!name.empty() && Values.HasName(name)) {
                out += Values.Value(name);
                i = end;
                continue;
            }
        }
        out += kept[i++];
    }
    return out;
}

std::string TDefinedValuesParser::FillMacros(const std::string& text, const TAsk& ask) {
    // false gives case-insensitive names, so &Name and &name share one answer.
    TNameValueList answers(false);
    std::string out;
    std::size_t i = 0;
    char quote = 0;
    while (i < text.size()) {
        char c = text[i];
        if (quote) {
            out += c;
            // A backslash copies the next character too, so \' does not end a quoted string.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == quote)
                quote = 0;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        if (text.compare(i, 2, "--") == 0 || c == '#' || text.compare(i, 2, "/*") == 0) {
            bool block = c == '/';
            std::size_t end = block ? text.find("*/", i + 2) : text.find('\n', i);
            end = end == std::string::npos ? text.size() : end + (block ? 2 : 0);
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        if (c == '&') {
            std::size_t start = i;
            while (i < text.size() && text[i] == '&') ++i;
            std::size_t end = i;
            bool startsName =
                end < text.size() &&
                (std::isalpha(static_cast<unsigned char>(text[end])) || text[end] == '_');
            while (startsName && end < text.size() && IsNameChar(text[end], false)) ++end;
            // Ampersands without a name are copied as they are, e.g. "a && b".
            if (!startsName) {
                out.append(text, start, i - start);
                continue;
            }
            std::string name = text.substr(i, end - i);
            // Asked only at the first marker; a cancel stores "", so later markers of that name
            // get "" without another question.
            if (!answers.HasName(name)) answers.Add(name, ask(name).value_or(""));
            out += answers.Value(name);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string TDefinedValuesParser::Fill(const std::string& text, const TAsk& ask) {
    Collect(text);
    return FillMacros(Substitute(text), ask);
}

}  // namespace velmora
