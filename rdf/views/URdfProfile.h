#pragma once
// The shape of a class's data before it is written: per column of the
// Relational view, how many subjects have a value, how many values a subject
// has, the datatypes and languages seen, the longest value and the type a
// created table would give the column. TRelationalStrategy feeds it while it
// reads the subjects (the same view rules as an import), so its memory is one
// state per column, whatever the size of the document.

#include <atomic>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values/UColumnTypeDecision.h"
#include "rdf/views/URelationalStrategy.h"

namespace velmora {

// A value longer than this many characters cannot be a key (InnoDB's 3072
// bytes in utf8mb4, the server's default character set).
inline constexpr std::int64_t kKeyCharLimit = 768;
// A column filled on fewer subjects than this share of them is sparse.
inline constexpr double kSparseShare = 0.10;

struct TColumnProfile {
    std::string Column;     // as the view names it
    std::string Predicate;  // the IRI behind it; empty for the subject
    std::int64_t Filled = 0;
    std::int64_t MaxValues = 0;
    std::int64_t MultiSubjects = 0;                 // subjects with several values
    std::map<std::int64_t, std::int64_t> Spread;    // values on a subject -> subjects
    std::map<std::string, std::int64_t> Datatypes;  // datatype IRI -> values
    std::map<std::string, std::int64_t> Languages;  // language tag -> values
    std::int64_t Plain = 0;                         // values without either
    std::int64_t Longest = 0;                       // characters of the longest value
    std::string SqlType;                            // what a created table gives the column
    std::string TypeReason;                         // why, in words
    bool Separator = false;                         // some value holds the join separator ","
    TColumnTypeDecision Decision;

    // Decides SqlType and TypeReason for cells that hold several values as
    // `policy` says (the subject column holds one).
    void DecideType(TMultiValues policy);

    double FilledShare(std::int64_t subjects) const {
        return subjects ? static_cast<double>(Filled) / static_cast<double>(subjects) : 0.0;
    }
    // The words of "multi separator mixed sparse long" that hold, in that order.
    std::vector<std::string> Flags(std::int64_t subjects) const;
};

struct TProfileStopped : std::runtime_error {
    TProfileStopped() : std::runtime_error("The profile was stopped.") {}
};

struct TClassProfile {
    std::string Class;  // empty: every subject of a document without classes
    std::int64_t Subjects = 0;
    std::vector<TColumnProfile> Columns;  // "subject" first, then the view's columns
};

// Collects while the view reads; columns are numbered as the view discovers
// them until Finish puts them in the view's order.
class TRelationalProfiler {
public:
    void Begin();
    void Subject(std::string_view subject);
    // One cell of the subject given last: its column's discovery number, the
    // cell as written (the values joined) and how many values it joins.
    void Cell(std::uint32_t number, std::string_view text, std::int64_t values);
    // One value of that cell, with the datatype or language it was stored with.
    void Value(std::uint32_t number, std::string_view value, std::string_view datatype);
    // columnOf[number]: the view column of each discovery number (from 1).
    void Finish(const std::vector<int>& columnOf);

    // The profile once Finish ran; names and predicates are the caller's to fill.
    TClassProfile& Result() { return result_; }

    // Set from another thread: the next subject ends the read with
    // TProfileStopped.
    const std::atomic<bool>* Stop = nullptr;

private:
    TColumnProfile& At(std::uint32_t number);

    TClassProfile result_;
    std::vector<TColumnProfile> byNumber_;
};

// "yes" words of one profile as the report's flag column: space-separated.
std::string FlagText(const TColumnProfile& column, std::int64_t subjects);
// The same flags said in words, "; " between them ("several values on 2
// subjects, up to 3 on one; ..."); empty without flags.
std::string FlagWords(const TColumnProfile& column, std::int64_t subjects);

}  // namespace velmora
