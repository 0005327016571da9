/*
 * Implements the byte-wise string helpers: cutting around separators, dequoting literals,
 * splitting, trimming, ASCII case folding, shell quoting, log excerpts, and an email-pattern test
 * done by scanning rather than with a regex. Trimming drops bytes of 32 or below. A word character
 * is an ASCII letter, digit or underscore. TrimView and TrimRightView return views into their
 * argument, so that text must outlive them.
 */
#include "text/UStringUtil.h"

namespace velmora {

namespace {

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether "\w+([-.]\w+)*\.\w+([-.]\w+)*" matches at the start of text. Every
// prefix of the chain \w+([-.]\w+)* whose last link is joined by a dot matches,
// so walking the longest chain and watching for such a link decides it.
bool DomainMatchesAt(std::string_view text) {
    std::size_t i = 0;
    if (i >= text.size() || !IsWordChar(text[i])) return false;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    // Each pass consumes one "-x" or ".x" link. For "mail-x.org" the "-x" link is skipped and the
    // "." before "o" returns true at once, since one word character after the dot already
    // completes the pattern. For "abc." the dot has no word character after it, so the loop stops
    // and returns false.
    while (i + 1 < text.size() && (text[i] == '-' || text[i] == '.') && IsWordChar(text[i + 1])) {
        if (text[i] == '.') return true;
        ++i;
        while (i < text.size() && IsWordChar(text[i])) ++i;
    }
    return false;
}

}  // namespace

std::string TextBefore(std::string_view text, std::string_view separator) {
    std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return {};
    return std::string(text.substr(0, at));
}

std::string TextAfter(std::string_view text, std::string_view separator) {
    std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return {};
    return std::string(text.substr(at + separator.size()));
}

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right) {
    // When left is missing, TextAfter gives an empty text, so the result is empty too.
    return TextBefore(TextAfter(text, left), right);
}

std::string TextAfterLast(std::string_view text, char c) {
    std::size_t at = text.rfind(c);
    if (at == std::string_view::npos) return std::string(text);
    return std::string(text.substr(at + 1));
}

std::string DropTrailingChar(std::string_view text, char c) {
    if (!text.empty() && text.back() == c) text.remove_suffix(1);
    return std::string(text);
}

std::string Dequote(std::string_view text, char quote) {
    std::string result;
    if (!text.empty() && text.front() == quote) {
        // Copy runs between quotes at once; literals are the loaders' hot path.
        std::string inner;
        bool closed = false;
        std::size_t i = 1;
        while (i < text.size()) {
            // Each run up to the next quote is appended whole. A quote followed by another is kept
            // as one quote, and scanning resumes after the pair.
            std::size_t q = text.find(quote, i);
            if (q == std::string_view::npos) {
                inner.append(text.substr(i));
                i = text.size();
                break;
            }
            inner.append(text.substr(i, q - i));
            if (q + 1 < text.size() && text[q + 1] == quote) {
                inner += quote;
                i = q + 2;
                continue;
            }
            closed = true;
            break;
        }
        // The inner text is kept only when it is non-empty and closed, or when the text ends with
        // the quote. For "'abc" the text is kept here, and the step below then drops its lone
        // leading quote, giving "abc". For "''" the result is empty.
        if ((inner.empty() || !closed) && text.back() != quote)
            result = std::string(text);
        else
            result = std::move(inner);
    } else {
        result = std::string(text);
    }

    // This runs on every path, including the kept-as-is text, so "abc'" loses its trailing quote.
    bool starts = !result.empty() && result.front() == quote;
    bool ends = !result.empty() && result.back() == quote;
    if (ends && !starts)
        result.pop_back();
    else if (starts && !ends)
        result.erase(0, 1);

    // This can only come from the quoted branch. For example, "'''''" holds two doubled quotes,
    // giving the inner text "''", which this line empties.
    if (result.size() == 2 && result[0] == quote && result[1] == quote) result.clear();
    return result;
}

void SplitText(std::string_view text, char separator, std::vector<std::string>& list) {
    list.clear();
    // Only the whole text is trimmed. For " a,,b " split on ',' the pieces are "a", "" and "b".
    text = TrimView(text);
    for (;;) {
        std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        list.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    // The remainder after the last separator is always added, so "a," ends with an empty piece.
    list.emplace_back(text);
}

bool IsEmailLike(std::string_view text) {
    // The local part \w+([-+.']\w+)* always ends in a word character, and one
    // word character is already a match, so only the character before '@' and
    // the domain after it decide.
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
        if (at > 0 && IsWordChar(text[at - 1]) && DomainMatchesAt(text.substr(at + 1))) return true;
    }
    return false;
}

std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TrimRightView(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    return std::string(text);
}

std::string TrimRight(std::string_view text) {
    return std::string(TrimRightView(text));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string ShellQuote(std::string_view word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string LogExcerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace velmora
