/*
 * Reads a locale's AM/PM words and twelve abbreviated month names into the translator's arrays,
 * then uses them to rewrite texts into English words or month numbers. The default and
 * named-locale constructors go through LoadFrom, which opens a private LC_TIME locale, copies the
 * words out and frees it. The query and translate methods then only read the arrays.
 */
#include "engine/values/UDateLocaleTranslator.h"

#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <stdexcept>

#include "engine/values/UValueText.h"

namespace velmora {

const std::array<std::string, 12> TDateLocaleTranslator::EnglishMonths = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

namespace {

// Lets a unique_ptr own a locale_t, so each locale that was opened is freed when LoadFrom leaves.
struct LocaleFree {
    void operator()(locale_t loc) const { freelocale(loc); }
};
using LocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

LocalePtr OpenTimeLocale(const std::string& name) {
    // A base of 0 makes newlocale build a fresh locale; it yields null when the name is unknown.
    return LocalePtr(newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0)));
}

}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator() {
    // The empty name makes newlocale take LC_TIME from the environment.
    LoadFrom("", false);
}

TDateLocaleTranslator::TDateLocaleTranslator(const std::string& localeName) {
    LoadFrom(localeName, true);
}

TDateLocaleTranslator::TDateLocaleTranslator(std::array<std::string, 2> amPm,
                                             std::array<std::string, 12> months)
    : LocalAmPm(std::move(amPm)), LocalMonths(std::move(months)) {}

bool TDateLocaleTranslator::IsLocaleAvailable(const std::string& localeName) {
    return OpenTimeLocale(localeName) != nullptr;
}

void TDateLocaleTranslator::LoadFrom(const std::string& localeName, bool mustExist) {
    LocalePtr loc = OpenTimeLocale(localeName);
    if (!loc) {
        if (mustExist) throw std::runtime_error("Locale not available: " + localeName);
        loc = OpenTimeLocale("C");
    }
    // The words are copied into std::string here because the result of nl_langinfo_l points into
    // the locale that is freed when loc goes out of scope.
    LocalAmPm[0] = nl_langinfo_l(AM_STR, loc.get());
    LocalAmPm[1] = nl_langinfo_l(PM_STR, loc.get());
    static const nl_item kMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                        ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    for (int m = 0; m < 12; ++m) LocalMonths[m] = nl_langinfo_l(kMonths[m], loc.get());
}

bool TDateLocaleTranslator::HasLocalAmPm(std::string_view text) const {
    for (const auto& word : LocalAmPm)
        if (!word.empty() && Contains(text, word)) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view text) const {
    std::string out(text);
    if (!LocalAmPm[0].empty()) out = ReplaceFirst(out, LocalAmPm[0], "AM");
    if (!LocalAmPm[1].empty()) out = ReplaceFirst(out, LocalAmPm[1], "PM");
    return out;
}

bool TDateLocaleTranslator::HasLocalMonth(std::string_view text) const {
    for (const auto& month : LocalMonths)
        if (!month.empty() && Contains(text, month)) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateMonths(std::string_view text) const {
    std::string out(text);
    for (int m = 0; m < 12; ++m)
        if (!LocalMonths[m].empty()) out = ReplaceFirst(out, LocalMonths[m], EnglishMonths[m]);
    return out;
}

std::string TDateLocaleTranslator::MonthNumber(std::string_view text) const {
    std::string out = TranslateMonths(text);
    for (int m = 0; m < 12; ++m) {
        std::string lower;
        lower.reserve(out.size());
        // The whole text is lower-cased on every pass, so the result is always in ASCII lower
        // case. Example with the C locale's words: '05-Mar-2020' becomes '05-mar-2020', and the
        // third pass gives '05-3-2020'; numbers are not zero-padded.
        for (char c : out) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        out = ReplaceFirst(lower, EnglishMonths[m], std::to_string(m + 1));
    }
    return out;
}

}  // namespace velmora
