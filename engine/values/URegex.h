#pragma once
// A compiled Perl-compatible regular expression (PCRE2, byte semantics,
// case-sensitive). Compile once and keep it: matching is thread-safe and never
// recompiles. Empty matches are never reported, so a pattern that could match
// the empty text only ever matches non-empty text.

#include <cstddef>
#include <memory>
#include <string_view>

struct pcre2_real_code_8;

namespace velmora {

class TRegex {
public:
    // Throws std::invalid_argument naming the pattern and PCRE2's message when the
    // pattern does not compile.
    explicit TRegex(std::string_view pattern);
    TRegex(TRegex&&) noexcept;
    TRegex& operator=(TRegex&&) noexcept;
    ~TRegex();

    // True when the pattern matches somewhere in subject.
    bool IsMatch(std::string_view subject) const;
    // First (leftmost) match in subject: its start and length. False when none.
    bool Find(std::string_view subject, std::size_t& start, std::size_t& length) const;

private:
    struct CodeFree {
        void operator()(pcre2_real_code_8* code) const;
    };
    std::unique_ptr<pcre2_real_code_8, CodeFree> code_;
};

}  // namespace velmora
