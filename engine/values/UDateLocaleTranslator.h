#pragma once
// Turns the user's local month abbreviations and AM/PM words into the English
// ones the database's date functions read. The local words come from the C
// library's locale data (nl_langinfo_l on a locale of its own), read once when
// the translator is made; the process-wide locale is never consulted or changed.
//
// All comparisons are case-sensitive; an empty local word never matches.

#include <array>
#include <string>
#include <string_view>

namespace velmora {

class TDateLocaleTranslator {
public:
    // The user's locale: LC_TIME as the environment sets it (LC_ALL, LC_TIME,
    // LANG). Falls back to the "C" locale's words when it cannot be loaded.
    TDateLocaleTranslator();
    // A named locale ("de_DE.UTF-8", "C.UTF-8"). Throws std::runtime_error
    // naming the locale when the C library does not have it.
    explicit TDateLocaleTranslator(const std::string& localeName);
    // Explicit words: AM, PM and the 12 short month names, January first.
    TDateLocaleTranslator(std::array<std::string, 2> amPm, std::array<std::string, 12> months);

    // The locale exists on this machine.
    static bool IsLocaleAvailable(const std::string& localeName);

    // Text contains the local AM or PM word.
    bool HasLocalAmPm(std::string_view text) const;
    // First occurrence of the local AM word -> "AM", then of the local PM word -> "PM".
    std::string TranslateAmPm(std::string_view text) const;
    // Text contains one of the 12 local short month names.
    bool HasLocalMonth(std::string_view text) const;
    // For each month in order, the first occurrence of its local name -> the
    // English abbreviation ("jan" ... "dec").
    std::string TranslateMonths(std::string_view text) const;
    // TranslateMonths, then for each month 1..12 in order the text is lower-cased
    // and the first occurrence of its English abbreviation becomes its number.
    std::string MonthNumber(std::string_view text) const;

    std::array<std::string, 2> LocalAmPm;                    // the locale's AM and PM words
    std::array<std::string, 12> LocalMonths;                 // the locale's short month names
    static const std::array<std::string, 12> EnglishMonths;  // "jan" ... "dec"

private:
    void LoadFrom(const std::string& localeName, bool mustExist);
};

}  // namespace velmora
