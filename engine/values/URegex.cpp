#include "engine/values/URegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <string>

namespace velmora {

namespace {

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// One match block per thread: only the overall match is read, so a single pair
// of offsets is enough whatever the pattern's groups.
pcre2_match_data* ThreadMatchData() {
    thread_local std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create(1, nullptr));
    return data.get();
}

}  // namespace

void TRegex::CodeFree::operator()(pcre2_real_code_8* code) const {
    pcre2_code_free(code);
}

TRegex::TRegex(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     0, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("Bad regular expression \"" + std::string(pattern) + "\" at " +
                                    std::to_string(offset) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
    code_.reset(code);
    // Where the JIT is unavailable pcre2_match falls back to the interpreter.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
}

TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;
TRegex::~TRegex() = default;

bool TRegex::Find(std::string_view subject, std::size_t& start, std::size_t& length) const {
    pcre2_match_data* data = ThreadMatchData();
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         0, PCRE2_NOTEMPTY, data, nullptr);
    if (rc < 0) return false;  // no match, or a matching error (treated alike)
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    start = ovector[0];
    length = ovector[1] - ovector[0];
    return true;
}

bool TRegex::IsMatch(std::string_view subject) const {
    std::size_t start = 0, length = 0;
    return Find(subject, start, length);
}

}  // namespace velmora
