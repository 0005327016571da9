#pragma once
// Values filled into the SQL window's text before it runs:
//   1. Collect: every "DEFINE name=value ..." (from "DEFINE", case-sensitive,
//      to the end of its line; blanks around "=" are closed up once; words
//      split at blanks and control characters, double quotes grouping words
//      and removed; the word "DEFINE" itself skipped) adds name=value.
//   2. Substitute: "&&name" (a name of letters, digits, "_" and "|") becomes
//      the value defined for that name (names compared without case); names
//      not defined stay.
//   3. Ask: every macro still in the text ("&" or "&&" and a name starting
//      with a letter or "_", outside quoted strings and comments) is asked
//      for once, and each of its markers becomes the answer.
// A line that is a DEFINE command (nothing but blanks before "DEFINE") is
// removed from the text that runs: the server has no such statement.
//
// Widget-free: the window supplies the question (an input box).

#include <functional>
#include <optional>
#include <string>

#include "engine/values/UNameList.h"

namespace velmora {

class TDefinedValuesParser {
public:
    // Step 1: replaces Values with the definitions found in text.
    void Collect(const std::string& text);
    // Step 2 with Values; the DEFINE command lines are dropped.
    std::string Substitute(const std::string& text) const;

    // Answers the question for one macro; nullopt (cancelled) fills in empty.
    using TAsk = std::function<std::optional<std::string>(const std::string& name)>;
    // Step 3: the macros of text, each asked for once in order of appearance.
    static std::string FillMacros(const std::string& text, const TAsk& ask);
    // The three steps.
    std::string Fill(const std::string& text, const TAsk& ask);

    TNameValueList Values{false};  // name=value, names without case
};

}  // namespace velmora
