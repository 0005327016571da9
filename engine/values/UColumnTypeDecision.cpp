/*
 * Gathers statistics over one column's values and then chooses a MySQL column type together with a
 * reason text. Add takes each value with its datatype and records its lengths. Every non-empty
 * value is tested as a number, as date, date-time, time and year forms, and as a boolean; untyped
 * values are also tested as digit strings and against a detected date format. A value that fails a
 * test clears that flag for good. Decide reads only this gathered state: a typed column follows
 * the kind of its first datatype, and an untyped one goes through PlainChoice.
 */
#include "engine/values/UColumnTypeDecision.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "engine/values/UConvertUtil.h"
#include "engine/values/UDateFormatDetector.h"
#include "engine/values/UValueText.h"

namespace velmora {

namespace {

using TMagnitude = TTypeMagnitude;

constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema#";
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// A magnitude of more digits than this is not kept exactly.
constexpr int kExactDigits = 38;
// MySQL's DECIMAL: at most 65 digits, 38 of them after the point.
constexpr int kDecimalDigits = 65;
constexpr int kDecimalScale = 38;
// An untyped whole number of more digits than this is an identifier: no
// amount is written that way, and a double would round it.
constexpr int kNumberDigits = 15;
// Digit strings all of one length from this many digits on are codes
// (ISBNs, phone numbers), not amounts.
constexpr int kCodeDigits = 10;
// DATETIME and TIME keep at most microseconds.
constexpr int kMaxFraction = 6;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The datatype as a short name ("xsd:decimal"), a language tag as "@en".
std::string ShortDatatype(std::string_view datatype) {
    if (datatype.empty()) return {};
    // For example, the XML Schema namespace followed by decimal gives xsd:decimal.
    if (datatype.substr(0, kXsd.size()) == kXsd)
        return "xsd:" + std::string(datatype.substr(kXsd.size()));
    if (datatype.substr(0, kRdf.size()) == kRdf)
        return "rdf:" + std::string(datatype.substr(kRdf.size()));
    // A datatype with neither ':' nor '/' is taken as a language tag, so "en" gives "@en".
    // Anything else outside both namespaces is returned whole.
    if (datatype.find(':') == std::string_view::npos &&
        datatype.find('/') == std::string_view::npos)
        return "@" + std::string(datatype);
    return std::string(datatype);
}

// A decimal number as XML Schema writes it: sign, digits, at most one point,
// at least one digit, nothing else.
struct TNumberText {
    bool Valid = false;
    bool Whole = false;  // no point
    bool Negative = false;
    bool Plus = false;
    bool LeadingZero = false;  // a needless 0 before the first significant digit
    int IntegerDigits = 0;     // before the point, leading zeros dropped
    int Scale = 0;             // after the point, as written
    TMagnitude Magnitude = 0;  // of a whole number of at most kExactDigits digits
};

// Fills the fields only for text that is entirely one number; anything else returns with Valid
// false. Trace "-007.50": the sign is read, the integer part is "007" and the fraction "50". That
// gives Whole false, LeadingZero true, IntegerDigits 1, Scale 2 and Magnitude 0, since the number
// is not whole.
TNumberText ReadNumber(std::string_view text) {
    TNumberText number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        number.Negative = text[at] == '-';
        number.Plus = text[at] == '+';
        ++at;
    }
    std::size_t integerStart = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    std::string_view integer = text.substr(integerStart, at - integerStart);
    std::string_view fraction;
    number.Whole = true;
    if (at < text.size() && text[at] == '.') {
        number.Whole = false;
        std::size_t fractionStart = ++at;
        while (at < text.size() && IsDigit(text[at])) ++at;
        fraction = text.substr(fractionStart, at - fractionStart);
    }
    // Trailing characters such as an exponent or spaces make the text invalid, and so does a lone
    // sign or point: ".", "-" and "" fail, while "5." and ".5" pass.
    if (at != text.size() || (integer.empty() && fraction.empty())) return number;
    number.Valid = true;
    std::size_t zeros = 0;
    while (zeros < integer.size() && integer[zeros] == '0') ++zeros;
    // A lone 0 is not a leading zero: "0" and "0.5" keep LeadingZero false, while "007" and
    // "-00.5" set it.
    number.LeadingZero = integer.size() > 1 && zeros > 0;
    std::string_view significant = integer.substr(zeros);
    number.IntegerDigits = static_cast<int>(significant.size());
    number.Scale = static_cast<int>(fraction.size());
    // Beyond kExactDigits, Magnitude stays 0; IntegerChoice checks the digit count before it
    // trusts any magnitude.
    if (number.Whole && number.IntegerDigits <= kExactDigits)
        for (char c : significant) number.Magnitude = number.Magnitude * 10 + (c - '0');
    return number;
}

std::string MagnitudeText(TMagnitude value) {
    std::string text;
    // The do-while writes "0" for zero.
    do {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value > 0);
    return text;
}

// Reads `count` digits at `at` as a number; -1 when they are not all digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // Running past the end also gives -1, which callers test before they read separator positions.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "yyyy-mm-dd" at the start of text, a real day of year 1 to 9999; the
// characters read, or 0.
std::size_t ReadDate(std::string_view text) {
    int year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
    // The range tests come first and fail on -1, so text[4] and text[7] are read only once the day
    // digits at 8 and 9 exist. Only the first ten characters are checked; callers test what
    // follows.
    if (year < 1 || month < 1 || month > 12 || day < 1 || text[4] != '-' || text[7] != '-')
        return 0;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // kDays allows 29 for February and the leap test takes it back: year 2000 keeps February 29,
    // while year 1900 does not, being divisible by 100 but not by 400.
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !LeapYear(year))) return 0;
    return 10;
}

// "hh:mm:ss" with an optional fraction at `at`; the characters read, or 0.
std::size_t ReadTime(std::string_view text, std::size_t at, int& fraction) {
    int hour = DigitsAt(text, at, 2), minute = DigitsAt(text, at + 3, 2),
        second = DigitsAt(text, at + 6, 2);
    // As in ReadDate, the separators are read only after the seconds' digits were found. Trace
    // "12:30:05.250" from 0: fraction 3, and 12 characters are read.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        text[at + 2] != ':' || text[at + 5] != ':')
        return 0;
    std::size_t end = at + 8;
    fraction = 0;
    if (end < text.size() && text[end] == '.') {
        std::size_t start = ++end;
        while (end < text.size() && IsDigit(text[end])) ++end;
        // A point must be followed by at least one digit, so "12:30:05." reads 0.
        if (end == start) return 0;
        fraction = static_cast<int>(end - start);
    }
    return end - at;
}

// A time zone ("Z", "+hh:mm", "-hh:mm") filling the rest of text from `at`;
// sets `zone` when there is one. False for anything else.
bool RestIsZone(std::string_view text, std::size_t at, bool& zone) {
    std::string_view rest = text.substr(at);
    // A non-empty rest sets zone before its shape is checked. "+05:30" and "Z" pass; "+5:30" and
    // "+15:00" fail.
    zone = !rest.empty();
    if (rest.empty() || rest == "Z") return true;
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return false;
    int hour = DigitsAt(rest, 1, 2), minute = DigitsAt(rest, 4, 2);
    return hour >= 0 && hour <= 14 && minute >= 0 && minute <= 59;
}

std::string Plural(std::int64_t count, const char* one, const char* many) {
    // Plural(1, "decimal", "decimals") gives "1 decimal"; with 2 it gives "2 decimals".
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

}  // namespace

TColumnTypeDecision::TColumnTypeDecision() = default;

// Plain means no datatype at all. A language tag, a datatype outside XML Schema, and any XML
// Schema name not listed (xsd:string, for one) are all Text.
TColumnTypeDecision::TKind TColumnTypeDecision::KindOf(std::string_view datatype) {
    if (datatype.empty()) return TKind::Plain;
    std::string name = ShortDatatype(datatype);
    if (name[0] == '@') return TKind::Text;
    if (name.rfind("xsd:", 0) != 0) return TKind::Text;
    std::string local = name.substr(4);
    for (const char* kind :
         {"integer", "long", "int", "short", "byte", "negativeInteger", "nonPositiveInteger"})
        if (local == kind) return TKind::Integer;
    for (const char* kind : {"nonNegativeInteger", "positiveInteger", "unsignedLong", "unsignedInt",
                             "unsignedShort", "unsignedByte"})
        if (local == kind) return TKind::Unsigned;
    if (local == "decimal") return TKind::Decimal;
    if (local == "double" || local == "float") return TKind::Double;
    if (local == "boolean") return TKind::Boolean;
    if (local == "date") return TKind::Date;
    if (local == "dateTime") return TKind::DateTime;
    if (local == "time") return TKind::Time;
    if (local == "gYear") return TKind::Year;
    return TKind::Text;
}

void TColumnTypeDecision::Add(std::string_view value, std::string_view datatype) {
    // Characters and bytes are tracked separately: TextType sizes varchar by characters and the
    // text types by bytes.
    auto chars = static_cast<std::int64_t>(CharCount(value));
    longestChars_ = std::max(longestChars_, chars);
    longestBytes_ = std::max(longestBytes_, static_cast<std::int64_t>(value.size()));
    // Empty values count only toward empty_ and the lengths and clear no test flag, so a numeric
    // column with gaps stays numeric.
    if (value.empty()) {
        ++empty_;
        return;
    }
    // A column's values mostly share one datatype: its name is made once.
    if (values_ == 0 || datatype != lastDatatype_) {
        lastDatatype_.assign(datatype);
        std::string name = ShortDatatype(datatype);
        // The kind is fixed by the first non-empty value; later datatypes only add names, and a
        // second distinct name makes Decide choose text. An untyped value adds an empty name, so
        // untyped and typed values mixed count as two.
        if (values_ == 0) {
            firstDatatype_ = name;
            kind_ = KindOf(datatype);
        }
        // Insertion stops at 8 names, so the count Decide reports never exceeds 8.
        if (datatypes_.size() < 8) datatypes_.insert(std::move(name));
    }
    ++values_;
    TestNumber(value);
    TestTemporal(value);
    if (boolean_) boolean_ = value == "true" || value == "false" || value == "1" || value == "0";
    // The digit-string and date-format tests apply to untyped values only.
    if (datatype.empty()) TestPlain(value);
}

void TColumnTypeDecision::AddJoined(std::string_view text) {
    joinedChars_ = std::max(joinedChars_, static_cast<std::int64_t>(CharCount(text)));
    joinedBytes_ = std::max(joinedBytes_, static_cast<std::int64_t>(text.size()));
}

void TColumnTypeDecision::TestNumber(std::string_view value) {
    TNumberText number = ReadNumber(value);
    // Text that is not a plain decimal clears both flags. A whole number clears neither, so
    // decimal_ also holds for a column of integers.
    if (!number.Valid) {
        integer_ = decimal_ = false;
    } else {
        if (!number.Whole) integer_ = false;
        leadingZero_ = leadingZero_ || number.LeadingZero;
        plusSign_ = plusSign_ || number.Plus;
        // These are column maxima, possibly taken from different values: "123.4" and "5.678" give
        // 3 integer digits and scale 3.
        integerDigits_ = std::max(integerDigits_, number.IntegerDigits);
        scale_ = std::max(scale_, number.Scale);
        if (number.Whole) {
            // "-0" has magnitude 0 and goes to the positive side, so it does not make the column
            // negative.
            if (number.Negative && number.Magnitude > 0) {
                negative_ = true;
                maxNegative_ = std::max(maxNegative_, number.Magnitude);
            } else {
                maxPositive_ = std::max(maxPositive_, number.Magnitude);
                minPositive_ = std::min(minPositive_, number.Magnitude);
            }
        }
    }
    // The first and last characters must be above a space, so padded text fails the double test.
    if (double_) {
        double parsed = 0;
        // A double MySQL holds as it is: no INF or NaN, nothing beyond its range.
        double_ = IsDecimalText(value, ".") && value.front() > ' ' && value.back() > ' ' &&
                  ParseDecimalText(value, ".", parsed) && std::isfinite(parsed);
    }
}

void TColumnTypeDecision::TestTemporal(std::string_view value) {
    // A space between date and time is accepted only for untyped values; typed values need the T.
    const bool plain = kind_ == TKind::Plain;
    // Each form that every value so far had is tried on this one.
    auto test = [](TTemporal& form, auto read) {
        if (!form.Fits) return;
        // Zone and Fraction accumulate over every value tested, so a single zoned value or a
        // single long fraction decides the form.
        int fraction = 0;
        bool zone = false;
        form.Fits = read(fraction, zone);
        form.Zone = form.Zone || zone;
        form.Fraction = std::max(form.Fraction, fraction);
    };
    test(date_,
         [&](int&, bool& zone) { return ReadDate(value) == 10 && RestIsZone(value, 10, zone); });
    test(dateTime_, [&](int& fraction, bool& zone) {
        // A bare date has size 10 and fails here although it fits date_; the size test also keeps
        // value[10] in range.
        if (ReadDate(value) != 10 || value.size() <= 10 ||
            (value[10] != 'T' && !(plain && value[10] == ' ')))
            return false;
        std::size_t time = ReadTime(value, 11, fraction);
        return time > 0 && RestIsZone(value, 11 + time, zone);
    });
    test(time_, [&](int& fraction, bool& zone) {
        std::size_t time = ReadTime(value, 0, fraction);
        return time > 0 && RestIsZone(value, time, zone);
    });
    test(year_, [&](int&, bool& zone) {
        // The text must be exactly four digits, then nothing or a zone. minYear_ and maxYear_ are
        // updated only while every value so far was a year.
        int year = DigitsAt(value, 0, 4);
        if (year < 0 || !RestIsZone(value, 4, zone)) return false;
        minYear_ = std::min(minYear_, year);
        maxYear_ = std::max(maxYear_, year);
        return true;
    });
}

void TColumnTypeDecision::TestPlain(std::string_view value) {
    const bool digits = AllDigits(value);
    if (digits) {
        auto length = static_cast<std::int64_t>(value.size());
        // -1 means no digit string yet, and -2 means two lengths differed: "12" and "34" keep 2,
        // and adding "567" gives -2.
        if (digitLength_ == -1)
            digitLength_ = length;
        else if (digitLength_ != length)
            digitLength_ = -2;
    } else {
        digitsOnly_ = false;
    }
    // Digit strings are numbers or identifiers, never dates: 20200131 and a
    // 13-digit ISBN read as date formats too.
    if (!detectedDate_) return;
    if (digits) {
        detectedDate_ = false;
        return;
    }
    TDateFormatDetector detector;
    // The first non-digit untyped value picks the format, and later values must match that same
    // format. Excel-named formats, "yyyymm" and "yymmdd" are refused here.
    if (dateFormat_.empty()) {
        dateFormat_ = detector.Detect(value);
        detectedDate_ = dateFormat_ != kCannotDetect &&
                        dateFormat_.find("Excel") == std::string::npos && dateFormat_ != "yyyymm" &&
                        dateFormat_ != "yymmdd";
        return;
    }
    detectedDate_ = detector.HasFormat(value, dateFormat_);
}

std::string TColumnTypeDecision::TextType(std::int64_t chars, std::int64_t bytes) {
    // 255 characters is the varchar limit; 65535 and 16777215 bytes are the TEXT and MEDIUMTEXT
    // limits.
    if (chars <= 255) return "varchar(255)";
    if (bytes <= 65535) return "text";
    if (bytes <= 16777215) return "mediumtext";
    return "longtext";
}

TColumnTypeChoice TColumnTypeDecision::TextChoice(std::string reason) const {
    std::string size = fmt::format("longest {}", Plural(longestChars_, "character", "characters"));
    // An empty reason becomes the length text, for example "text, longest 12 characters".
    return {TextType(longestChars_, longestBytes_), reason.empty() ? "text, " + size : reason};
}

TColumnTypeChoice TColumnTypeDecision::IntegerChoice(const std::string& what,
                                                     bool unsignedKind) const {
    // No magnitude was kept here, so the digit count alone decides: up to 65 digits with no
    // negative value fits decimal(65,0), and anything else stays text.
    if (integerDigits_ > kExactDigits) {
        if (!negative_ && integerDigits_ <= kDecimalDigits)
            return {"decimal(65,0)",
                    what + ", up to " + std::to_string(integerDigits_) + " digits"};
        return TextChoice(what + " of more than " + std::to_string(kDecimalDigits) +
                          " digits stay text");
    }
    // The range shows the most negative value, or the smallest value when none is negative: 3, 50
    // and 200 give "3 to 200".
    std::string range =
        (negative_ ? "-" + MagnitudeText(maxNegative_) : MagnitudeText(minPositive_)) + " to " +
        MagnitudeText(maxPositive_);
    if (!negative_) {
        // The smallest of the kinds that needs no sign.
        TMagnitude bits = maxPositive_;
        // Only unsigned datatypes try the unsigned types. For a maximum of 200, xsd:unsignedByte
        // gives tinyint unsigned, while an untyped column gets smallint from the loop below.
        if (unsignedKind) {
            for (auto [type, limit] : std::initializer_list<std::pair<const char*, TMagnitude>>{
                     {"tinyint unsigned", 255},
                     {"smallint unsigned", 65535},
                     {"mediumint unsigned", 16777215},
                     {"int unsigned", 4294967295u}})
                if (bits <= limit) return {type, what + ", " + range};
        }
    }
    const TMagnitude top = maxPositive_, bottom = maxNegative_;
    // The negative side may reach one past the limit: -128 to 100 gives maxNegative_ 128 ≤ 127 +
    // 1, hence tinyint.
    for (auto [type, limit] :
         std::initializer_list<std::pair<const char*, TMagnitude>>{{"tinyint", 127},
                                                                   {"smallint", 32767},
                                                                   {"mediumint", 8388607},
                                                                   {"int", 2147483647},
                                                                   {"bigint", 9223372036854775807}})
        if (top <= limit && bottom <= limit + 1) return {type, what + ", " + range};
    // Non-negative values beyond bigint still fit bigint unsigned up to 2^64 - 1; larger ones, and
    // negatives past bigint, fall to decimal(65,0).
    if (!negative_ && top <= TMagnitude(~std::uint64_t{0}))
        return {"bigint unsigned", what + ", " + range};
    return {"decimal(65,0)", what + ", " + range};
}

TColumnTypeChoice TColumnTypeDecision::DecimalChoice(const std::string& what) const {
    // Precision adds the largest integer digit count to the largest scale, with a minimum of 1.
    // "0.05" has no significant integer digit and scale 2, giving decimal(2,2); "123.4" with
    // "5.678" gives decimal(6,3).
    int precision = std::max(integerDigits_ + scale_, 1);
    if (precision > kDecimalDigits || scale_ > kDecimalScale)
        return TextChoice(what + " of more than " + std::to_string(kDecimalDigits) +
                          " digits stay text");
    std::string decimals =
        scale_ == 0 ? std::string("no decimals") : Plural(scale_, "decimal", "decimals");
    return {fmt::format("decimal({},{})", precision, scale_), what + ", " + decimals};
}

TColumnTypeChoice TColumnTypeDecision::PlainChoice() const {
    const int digits = integerDigits_ + scale_;
    // Order matters: leading zeros, same-length codes and long numbers become text before any
    // numeric type is tried. A plus sign skips every numeric type, double included, leaving only
    // temporal forms and text.
    if (integer_ || decimal_) {
        // Amounts are written without a needless zero in front; codes keep it.
        if (leadingZero_) return TextChoice("numbers with a leading zero stay text");
        // "1234567890" together with "9876543210" becomes text as 10-digit identifiers. A single
        // such value skips this rule and may become a number.
        if (digitsOnly_ && values_ > 1 && digitLength_ >= kCodeDigits)
            return TextChoice(std::to_string(digitLength_) + "-digit identifiers stay text");
        // The count is integer digits plus scale, so "1234567890.123456", with 16 digits, stays
        // text.
        if (digits > kNumberDigits)
            return TextChoice("numbers of more than " + std::to_string(kNumberDigits) +
                              " digits stay text");
        if (integer_ && !plusSign_) return IntegerChoice("whole numbers", false);
        if (!plusSign_) return DecimalChoice("decimal numbers");
    }
    if (double_ && !leadingZero_ && !plusSign_) return {"double", "numbers with an exponent"};
    // The forms are tried in the order date, date-time, time, and the first form that every value
    // fit decides.
    for (const TTemporal* form : {&date_, &dateTime_, &time_}) {
        if (!form->Fits) continue;
        if (form->Zone)
            return TextChoice("times with a time zone stay text: MySQL keeps no offset");
        if (form->Fraction > kMaxFraction)
            return TextChoice("times with more than 6 fraction digits stay text");
        std::string fraction =
            form->Fraction ? ", " + Plural(form->Fraction, "fraction digit", "fraction digits")
                           : "";
        // A fraction of 3 gives datetime(3) or time(3).
        std::string digits = form->Fraction ? fmt::format("({})", form->Fraction) : "";
        if (form == &date_) return {"date", "dates (yyyy-mm-dd)"};
        if (form == &dateTime_) return {"datetime" + digits, "dates and times" + fraction};
        return {"time" + digits, "times" + fraction};
    }
    if (detectedDate_ && !dateFormat_.empty()) return {"datetime", "dates written " + dateFormat_};
    return TextChoice({});
}

TColumnTypeChoice TColumnTypeDecision::Decide(bool joined) const {
    // Joined text is sized by the larger of the joined lengths and the single-value lengths.
    if (joined && joinedChars_ > 0) {
        std::int64_t chars = std::max(joinedChars_, longestChars_);
        std::int64_t bytes = std::max(joinedBytes_, longestBytes_);
        return {TextType(chars, bytes), "several values joined with \",\" stay text"};
    }
    // With no non-empty value the column is varchar(255), and the reason tells empty values apart
    // from none at all.
    if (values_ == 0)
        return {"varchar(255)", empty_ > 0 ? "only empty values: text" : "no values: text"};
    if (datatypes_.size() > 1)
        return TextChoice(fmt::format("values of {} datatypes stay text", datatypes_.size()));
    const std::string& what = firstDatatype_;
    const std::string notAll = "values that are not all " + what + " stay text";
    switch (kind_) {
        case TKind::Integer:
        case TKind::Unsigned:
            if (!integer_) return TextChoice(notAll);
            return IntegerChoice(what, kind_ == TKind::Unsigned);
        case TKind::Decimal:
            if (!decimal_) return TextChoice(notAll);
            return DecimalChoice(what);
        case TKind::Double:
            if (!double_) return TextChoice(notAll + " (or INF, NaN)");
            return {"double", what};
        case TKind::Boolean:
            if (!boolean_) return TextChoice(notAll);
            return {"boolean", what};
        case TKind::Date:
        case TKind::DateTime:
        case TKind::Time: {
            const TTemporal& form = kind_ == TKind::Date       ? date_
                                    : kind_ == TKind::DateTime ? dateTime_
                                                               : time_;
            if (!form.Fits) return TextChoice(notAll);
            if (form.Zone)
                return TextChoice(what + " with a time zone stays text: MySQL keeps no offset");
            if (form.Fraction > kMaxFraction)
                return TextChoice(what + " with more than 6 fraction digits stays text");
            if (kind_ == TKind::Date) return {"date", what};
            std::string type = kind_ == TKind::DateTime ? "datetime" : "time";
            // Without fraction digits the plain type name is kept; a fraction of 6 gives, for
            // example, datetime(6).
            if (form.Fraction == 0) return {type, what};
            return {fmt::format("{}({})", type, form.Fraction),
                    what + ", " + Plural(form.Fraction, "fraction digit", "fraction digits")};
        }
        case TKind::Year:
            if (!year_.Fits) return TextChoice(notAll);
            if (year_.Zone) return TextChoice(what + " with a time zone stays text");
            // 1901 to 2155 is MySQL's YEAR range. Years from 1000 fit smallint; below that, text
            // is kept because "0999" would be stored as 999.
            if (minYear_ >= 1901 && maxYear_ <= 2155) return {"year", what + ", 1901 to 2155"};
            if (minYear_ >= 1000) return {"smallint", what + ", before 1901 or after 2155"};
            return TextChoice(what + " before 1000 stays text: its leading zeros would be lost");
        case TKind::Text:
            // A language tag is shown without its @: "@en" gives "text in en, longest 12
            // characters".
            return TextChoice(
                (what.empty() || what[0] != '@' ? what : "text in " + what.substr(1)) +
                ", longest " + Plural(longestChars_, "character", "characters"));
        case TKind::Plain:
            break;
    }
    return PlainChoice();
}

}  // namespace velmora
