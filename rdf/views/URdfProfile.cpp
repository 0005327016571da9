/*
 * Builds the per-column profile of one class while its subjects are read. Begin resets the result
 * and creates the subject column at position 0. Each kept subject then gets one Subject call,
 * followed by Cell and Value calls that are keyed by the column's discovery number and collected
 * in a side vector indexed by that number. Finish moves those profiles to their view positions and
 * decides each column's SQL type under the Join policy. FlagText and FlagWords both go through
 * Flags, so they list the same flags in the same order.
 */
#include "rdf/views/URdfProfile.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/values/UConvertUtil.h"

namespace velmora {

namespace {

// A datatype is an IRI (or a prefixed name); a language tag has neither a
// colon nor a slash.
bool IsLanguageTag(std::string_view text) {
    // For example, "en" has neither character and counts as a language, while "xsd:integer" or a
    // full IRI has a colon and counts as a datatype.
    return text.find(':') == std::string_view::npos && text.find('/') == std::string_view::npos;
}

}  // namespace

void TColumnProfile::DecideType(TMultiValues policy) {
    TColumnTypeChoice choice;
    // Under Json every cell becomes an array whatever its values hold, so the sampled values are
    // not consulted.
    if (policy == TMultiValues::Json)
        choice = {"json", "each cell a JSON array of the values"};
    else
        choice = Decision.Decide(policy == TMultiValues::Join && MultiSubjects > 0);
    SqlType = std::move(choice.SqlType);
    TypeReason = std::move(choice.Reason);
}

std::vector<std::string> TColumnProfile::Flags(std::int64_t subjects) const {
    std::vector<std::string> flags;
    if (MultiSubjects > 0) flags.push_back("multi");
    if (Separator) flags.push_back("separator");
    // Plain values count as one more kind and languages are not counted: xsd:integer plus plain
    // values gives 1 + 1 = 2, which is mixed, while plain values alone give 1.
    if (Datatypes.size() + (Plain > 0 ? 1 : 0) > 1) flags.push_back("mixed");
    // With zero subjects FilledShare is 0, so every column is sparse; 5 filled of 100 subjects
    // gives 0.05 < 0.10, also sparse.
    if (FilledShare(subjects) < kSparseShare) flags.push_back("sparse");
    if (Longest > kKeyCharLimit) flags.push_back("long");
    return flags;
}

std::string FlagText(const TColumnProfile& column, std::int64_t subjects) {
    std::string text;
    for (const std::string& flag : column.Flags(subjects)) {
        if (!text.empty()) text += ' ';
        text += flag;
    }
    return text;
}

std::string FlagWords(const TColumnProfile& column, std::int64_t subjects) {
    std::vector<std::string> words;
    for (const std::string& flag : column.Flags(subjects)) {
        // Each flag maps to one phrase. For example, MultiSubjects 2 and MaxValues 3 give "several
        // values on 2 subjects, up to 3 on one".
        if (flag == "multi")
            words.push_back(
                fmt::format("several values on {} {}, up to {} on one", column.MultiSubjects,
                            column.MultiSubjects == 1 ? "subject" : "subjects", column.MaxValues));
        else if (flag == "separator")
            words.push_back("a value holds \",\": joined values cannot be split again");
        else if (flag == "mixed")
            words.push_back(fmt::format("values of {} datatypes",
                                        column.Datatypes.size() + (column.Plain > 0 ? 1 : 0)));
        else if (flag == "sparse")
            words.push_back(fmt::format("filled on {:.0f}% of the subjects",
                                        100.0 * column.FilledShare(subjects)));
        else if (flag == "long")
            words.push_back(
                fmt::format("a value of {} characters, too long for a key", column.Longest));
    }
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : "; ") + word;
    return text;
}

void TRelationalProfiler::Begin() {
    result_ = {};
    byNumber_.clear();
    // Position 0 is always the subject column, which Subject fills directly rather than through a
    // discovery number.
    result_.Columns.emplace_back();
    result_.Columns[0].Column = "subject";
}

TColumnProfile& TRelationalProfiler::At(std::uint32_t number) {
    // The vector grows on demand, so numbers may arrive in any order; a skipped number leaves a
    // default profile.
    if (byNumber_.size() <= number) byNumber_.resize(number + 1);
    return byNumber_[number];
}

void TRelationalProfiler::Subject(std::string_view subject) {
    // Throwing here leaves result_ holding the subjects counted so far.
    if (Stop && Stop->load(std::memory_order_relaxed)) throw TProfileStopped();
    ++result_.Subjects;
    TColumnProfile& column = result_.Columns[0];
    ++column.Filled;
    // A subject is always exactly one value of its own column, so Spread[1] ends up counting every
    // subject.
    column.MaxValues = 1;
    ++column.Spread[1];
    column.Decision.Add(subject, {});
    if (subject.find(',') != std::string_view::npos) column.Separator = true;
}

void TRelationalProfiler::Cell(std::uint32_t number, std::string_view text, std::int64_t values) {
    TColumnProfile& column = At(number);
    ++column.Filled;
    column.MaxValues = std::max(column.MaxValues, values);
    if (values > 1) ++column.MultiSubjects;
    ++column.Spread[values];
    // Only joined cells reach the decision whole; single values reach it through Value, so each
    // value is added once.
    if (values > 1) column.Decision.AddJoined(text);
}

void TRelationalProfiler::Value(std::uint32_t number, std::string_view value,
                                std::string_view datatype) {
    TColumnProfile& column = At(number);
    if (datatype.empty())
        ++column.Plain;
    else if (IsLanguageTag(datatype))
        ++column.Languages[std::string(datatype)];
    else
        ++column.Datatypes[std::string(datatype)];
    // A single value holding a comma sets the flag even when it is never joined with another.
    if (value.find(',') != std::string_view::npos) column.Separator = true;
    column.Decision.Add(value, datatype);
    // The longest single value; the sampler saw the joined cells.
    column.Longest = std::max(column.Longest, static_cast<std::int64_t>(CharCount(value)));
}

void TRelationalProfiler::Finish(const std::vector<int>& columnOf) {
    // The width is at least 1, so the subject column survives when no other column was found.
    int width = 1;
    for (int column : columnOf) width = std::max(width, column + 1);
    result_.Columns.resize(static_cast<std::size_t>(width));
    // For example, columnOf {2, 1} moves number 0's profile to position 2 and number 1's to
    // position 1, giving width 3; positions no number maps to keep default profiles.
    for (std::size_t number = 0; number < columnOf.size() && number < byNumber_.size(); ++number)
        result_.Columns[static_cast<std::size_t>(columnOf[number])] = std::move(byNumber_[number]);
    byNumber_.clear();
    TColumnProfile& subject = result_.Columns[0];
    // Value is never called for the subject, so its Longest comes from the decision's own count.
    subject.Longest = subject.Decision.LongestChars();
    // Joined as the view joins by default; the caller knows each column's policy.
    for (TColumnProfile& column : result_.Columns) column.DecideType(TMultiValues::Join);
}

}  // namespace velmora
