#pragma once
// The MySQL column type a created table gives a column, decided over every
// value seen so that the table takes each of them back unchanged: integers and
// decimals digit for digit, dates equal, text byte for byte.
//
// A literal's datatype decides first (xsd:integer and its kinds, xsd:decimal,
// xsd:double, xsd:boolean, xsd:date, xsd:dateTime, xsd:time, xsd:gYear); a value
// that is not a valid literal of its datatype, or that the MySQL type cannot
// hold as it is (a time zone, more than six fraction digits, INF), makes the
// column text. Untyped literals are recognised only when every one of them has
// the same form, and digit strings that are identifiers rather than amounts (a
// leading zero, ten digits or more all of one length, more than 15 digits) stay
// text. Values of several datatypes in one column are text. Text types are
// sized to the longest value. Empty values are not tested: a cell without a
// value holds NULL.
//
// Memory is one column's state, whatever the number of values.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace velmora {

// Whole-number magnitudes up to 38 digits, kept exactly.
__extension__ typedef unsigned __int128 TTypeMagnitude;

struct TColumnTypeChoice {
    std::string SqlType;  // "decimal(6,2)", "varchar(255)", ...
    std::string Reason;   // why, in words: "xsd:decimal, 2 decimals"
};

class TColumnTypeDecision {
public:
    TColumnTypeDecision();

    // One value, with its datatype (an IRI or an "xsd:" name), its language
    // tag, or nothing (an untyped literal or an IRI).
    void Add(std::string_view value, std::string_view datatype);
    // A cell that joins several values into one text: only its size counts.
    void AddJoined(std::string_view text);

    // The type for cells that each hold one value; with `joined`, cells join
    // several values and the column is text wide enough for the longest.
    TColumnTypeChoice Decide(bool joined = false) const;

    std::int64_t Values() const { return values_; }
    std::int64_t LongestChars() const { return longestChars_; }

    // The text type that holds values of this many characters and bytes.
    static std::string TextType(std::int64_t chars, std::int64_t bytes);

private:
    enum class TKind {
        Integer,
        Unsigned,
        Decimal,
        Double,
        Boolean,
        Date,
        DateTime,
        Time,
        Year,
        Text,
        Plain
    };
    // What one datatype (or its absence, or a language tag) says of its values.
    static TKind KindOf(std::string_view datatype);
    TColumnTypeChoice TextChoice(std::string reason) const;
    TColumnTypeChoice IntegerChoice(const std::string& what, bool unsignedKind) const;
    TColumnTypeChoice DecimalChoice(const std::string& what) const;
    TColumnTypeChoice PlainChoice() const;
    void TestNumber(std::string_view value);
    void TestTemporal(std::string_view value);
    void TestPlain(std::string_view value);

    std::int64_t values_ = 0;
    std::int64_t empty_ = 0;  // empty literals
    std::int64_t longestChars_ = 0, longestBytes_ = 0;
    std::int64_t joinedChars_ = 0, joinedBytes_ = 0;
    std::set<std::string> datatypes_;  // as the values named them ("" for untyped)
    std::string firstDatatype_;
    std::string lastDatatype_;  // as the last value gave it
    TKind kind_ = TKind::Plain;

    // Whether every value so far is of each form.
    bool integer_ = true, decimal_ = true, double_ = true, boolean_ = true;
    // A form of date or time: whether every value has it, whether some value
    // carries a time zone, and the most fraction digits of a second.
    struct TTemporal {
        bool Fits = true;
        bool Zone = false;
        int Fraction = 0;
    };
    TTemporal date_, dateTime_, time_, year_;
    // Integers: the range seen, as magnitudes (up to 38 digits exactly).
    bool negative_ = false;
    TTypeMagnitude maxPositive_ = 0, maxNegative_ = 0;
    TTypeMagnitude minPositive_ = ~TTypeMagnitude(0);  // of the values that are not negative
    int integerDigits_ = 0;  // most digits before the point (leading zeros dropped)
    int scale_ = 0;          // most digits after it
    int minYear_ = 9999, maxYear_ = 0;

    // Untyped values: identifiers and the date form they share.
    bool digitsOnly_ = true;         // every value is digits alone
    bool leadingZero_ = false;       // some digit string (or number) starts with a needless 0
    bool plusSign_ = false;          // some number is written with "+"
    std::int64_t digitLength_ = -1;  // the one length of the digit strings; -2 when several
    std::string dateFormat_;         // the format every untyped value had so far
    bool detectedDate_ = true;
};

}  // namespace velmora
