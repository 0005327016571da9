#include "rdf/views/URelationalStrategy.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/values/UConvertUtil.h"
#include "log/ULog.h"
#include "rdf/files/USpoolFile.h"
#include "rdf/files/USqliteDB.h"
#include "rdf/loaders/URdfLoader.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/triples/UTripleSpool.h"
#include "rdf/triples/UTripleTable.h"
#include "rdf/views/URdfProfile.h"
#include "text/UJsonText.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// Remembers which subjects were seen, in a fixed amount of memory; may answer
// "seen" for a subject that was not (rarely, at the size chosen), never the
// other way round.
class TSeenSubjects {
public:
    explicit TSeenSubjects(std::int64_t expected)
        : bits_(static_cast<std::size_t>(std::max<std::int64_t>(expected, 1024)) * 16, false) {}

    bool MaybeSeen(std::string_view subject) const {
        std::uint64_t h = std::hash<std::string_view>()(subject);
        for (int i = 0; i < kHashes; ++i)
            if (!bits_[Bit(h, i)]) return false;
        return true;
    }
    void Add(std::string_view subject) {
        std::uint64_t h = std::hash<std::string_view>()(subject);
        for (int i = 0; i < kHashes; ++i) bits_[Bit(h, i)] = true;
    }

private:
    static constexpr int kHashes = 7;
    std::size_t Bit(std::uint64_t h, int i) const {
        std::uint64_t h2 = (h >> 33) | 1;
        return static_cast<std::size_t>((h + static_cast<std::uint64_t>(i) * h2) % bits_.size());
    }
    std::vector<bool> bits_;
};

// A cell whose values are kept apart: each value's length (7 bits a byte, the
// high bit set on all but the last byte), then the value.
void AppendValue(std::string& cell, std::string_view value) {
    std::size_t n = value.size();
    while (n >= 0x80) {
        cell.push_back(static_cast<char>(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    cell.push_back(static_cast<char>(n));
    cell.append(value);
}

template <class OnValue>
void ForEachValue(std::string_view cell, OnValue onValue) {
    std::size_t at = 0;
    while (at < cell.size()) {
        std::size_t n = 0;
        int shift = 0;
        unsigned char byte;
        do {
            byte = static_cast<unsigned char>(cell[at++]);
            n |= static_cast<std::size_t>(byte & 0x7F) << shift;
            shift += 7;
        } while (byte & 0x80);
        onValue(cell.substr(at, n));
        at += n;
    }
}

// The cell as the column's policy writes it, from its values kept apart.
void RenderCell(std::string& out, std::string_view cell, TMultiValues policy) {
    out.clear();
    bool first = true;
    if (policy == TMultiValues::Json) out.push_back('[');
    ForEachValue(cell, [&](std::string_view value) {
        bool one = policy == TMultiValues::First || policy == TMultiValues::Table;
        if (one && !first) return;
        if (!first) out.push_back(',');
        if (policy == TMultiValues::Json)
            AppendJsonString(out, value);
        else
            out.append(value);
        first = false;
    });
    if (policy == TMultiValues::Json) out.push_back(']');
}

// The table's statements through one scan.
class TTableRows {
public:
    TTableRows(TSqliteDatabase& db, bool sorted)
        : scan_(db.Prepare(std::string("select subject, predicate, predicate_iri, object, rowid, "
                                       "object_datatype from t_spo order by ") +
                           (sorted ? "subject, rowid" : "rowid"))) {}
    bool Next() { return scan_.Step(); }
    std::string_view Subject() const { return scan_.ColumnText(0); }
    std::string_view Predicate() const { return scan_.ColumnText(1); }
    std::string_view PredicateIri() const { return scan_.ColumnText(2); }
    std::string_view Object() const { return scan_.ColumnText(3); }
    std::int64_t RowNumber() const { return scan_.ColumnInt(4); }
    std::string_view ObjectDatatype() const { return scan_.ColumnText(5); }

private:
    TSqliteStatement scan_;
};

// A spool's statements in the order they were read.
class TSpoolRows {
public:
    explicit TSpoolRows(TTripleSpool& spool) : spool_(spool) { spool_.Rewind(); }
    bool Next() { return spool_.Next(); }
    std::string_view Subject() const { return spool_.Subject(); }
    std::string_view Predicate() const { return spool_.Predicate(); }
    std::string_view PredicateIri() const { return spool_.PredicateIri(); }
    std::string_view Object() const { return spool_.Object(); }
    std::int64_t RowNumber() const { return spool_.RowNumber(); }
    std::string_view ObjectDatatype() const { return spool_.ObjectDatatype(); }

private:
    TTripleSpool& spool_;
};

}  // namespace

// Rows written once and read back in order, in a temporary file: each row is
// its subject and its filled cells as (discovery number, text).
class TRelationalStrategy::TSpool {
public:
    void BeginRow(std::string_view subject, std::uint32_t cells) {
        file_.PutText(subject);
        file_.PutCount(cells);
    }
    void Cell(std::uint32_t column, std::string_view text) {
        file_.PutCount(column);
        file_.PutText(text);
    }
    void EndRow() { ++rows_; }
    void Rewind() {
        file_.Rewind();
        rowsLeft_ = rows_;
    }
    void Truncate() {
        file_.Reset();
        rows_ = rowsLeft_ = 0;
    }
    // The next row: its subject, then each cell through onCell; false past
    // the last row.
    template <class OnCell>
    bool Read(std::string& subject, std::string& text, OnCell onCell) {
        if (rowsLeft_ == 0) return false;
        --rowsLeft_;
        file_.GetText(subject);
        std::uint32_t cells = file_.GetCount();
        for (std::uint32_t i = 0; i < cells; ++i) {
            std::uint32_t column = file_.GetCount();
            file_.GetText(text);
            onCell(column, text);
        }
        return true;
    }

private:
    TSpoolFile file_;
    std::int64_t rows_ = 0;
    std::int64_t rowsLeft_ = 0;
};

TRelationalStrategy::TRelationalStrategy(TClassList& classes, TColumnList& columns,
                                         TSampleRows& sampleRows, TSqliteQuery& query)
    : TRdfDataModeStrategy(classes, columns, sampleRows, query) {}

TRelationalStrategy::~TRelationalStrategy() = default;

std::string TRelationalStrategy::ColumnNameOf(const std::string& predicate) {
    std::string name = LocalName(predicate);
    std::replace(name.begin(), name.end(), '-', '_');
    std::replace(name.begin(), name.end(), '.', '_');
    std::string lower = LowerText(name);
    if (lower == "group") return "as_group";
    if (lower == "index") return "as_index";
    if (lower == "from") return "as_from";
    return name;
}

void TRelationalStrategy::SetTripleSpool(TTripleSpool* spool) {
    CloseQuery();
    tripleSpool_ = spool;
    ++sourceVersion_;
}

void TRelationalStrategy::PrepareColumns() {
    CloseQuery();
    // The class is set as a session loads, as its source is prepared and as
    // the run opens it: the same class of the same statements is read once.
    // The column list is the other view's too, so it is set again.
    if (SpoolCurrent()) {
        columns_ = spooledColumns_;
        return;
    }
    if (!spool_) spool_ = std::make_unique<TSpool>();
    if (tripleSpool_) {
        // Only a spool whose subjects stand together is read in its order.
        if (!tripleSpool_->Grouped())
            throw std::logic_error("Relational view over a spool of spread subjects");
        TSpoolRows rows(*tripleSpool_);
        ReadSubjects(rows, false);
    } else {
        bool known = table_ && table_->Generation() == groupedGeneration_;
        // Read in document order, checking on the way that subjects stand
        // together; a subject met again means reading again, sorted by subject.
        bool grouped = (known ? grouped_ : true) && ReadTable(false);
        if (!grouped) ReadTable(true);
        grouped_ = grouped;
        if (table_) groupedGeneration_ = table_->Generation();
    }
    spooledClass_ = classType_;
    spooledApart_ = keepApart_;
    spooledGeneration_ = table_ ? table_->Generation() : ~0ull;
    spooledSource_ = sourceVersion_;
    spooledColumns_ = columns_;
}

std::optional<TMultiValues> MultiValuesOf(std::string_view word) {
    for (TMultiValues policy :
         {TMultiValues::Join, TMultiValues::First, TMultiValues::Json, TMultiValues::Table})
        if (SameTextIgnoringCase(word, MultiValuesWord(policy))) return policy;
    return std::nullopt;
}

const char* MultiValuesWord(TMultiValues policy) {
    switch (policy) {
        case TMultiValues::First:
            return "First";
        case TMultiValues::Json:
            return "Json";
        case TMultiValues::Table:
            return "Table";
        default:
            return "Join";
    }
}

void TRelationalStrategy::SetProfiler(TRelationalProfiler* profiler) {
    profiler_ = profiler;
    if (profiler) spool_.reset();
}

std::string TRelationalStrategy::ColumnIri(std::size_t column) const {
    if (column >= columnIris_.size()) return {};
    return columnIris_[column].empty() ? columns_[column] : columnIris_[column];
}

std::int64_t TRelationalStrategy::AmbiguousCells(std::size_t column) const {
    return column < ambiguousCells_.size() ? ambiguousCells_[column] : 0;
}

bool TRelationalStrategy::ReadTable(bool sorted) {
    query_.Close();
    TTableRows rows(query_.Database(), sorted);
    return ReadSubjects(rows, !sorted);
}

// The columns found while reading subjects, and the subject being read: its
// cells in the order first filled, with the first row of each. Columns are
// numbered in discovery order; a key (the predicate's name, a NUL, its IRI)
// first seen on a subject gets a provisional number past the known ones, made
// final only when the subject turns out to be of the class.
class TRelationalStrategy::TPivot {
public:
    // profiler: told of every subject kept, with each value (may be null).
    TPivot(TRelationalProfiler* profiler, bool apart) : profiler_(profiler), apart_(apart) {}

    void BeginSubject() {
        for (std::uint32_t number : order_) slot_[number] = -1;
        order_.clear();
        used_ = 0;
        row_ = 0;
        values_.clear();
    }

    // A value of the subject with its datatype or language, for the profile.
    void Note(std::uint32_t number, std::string_view object, std::string_view datatype) {
        if (!profiler_) return;
        values_.push_back({number, std::string(object), std::string(datatype)});
    }

    std::uint32_t Number(const std::string& key) {
        // Subjects mostly repeat the predicates of the one before in the same
        // order, and a comparison is cheaper than a look-up.
        std::uint32_t number;
        auto it = discovered_.end();
        if (row_ < previous_.size() && previous_[row_].first == key) {
            number = previous_[row_].second;
        } else if ((it = discovered_.find(key)) != discovered_.end()) {
            number = it->second;
        } else {
            auto end = pendingKeys_.begin() + static_cast<std::ptrdiff_t>(used_);
            auto pending = std::find(pendingKeys_.begin(), end, key);
            std::size_t at = static_cast<std::size_t>(pending - pendingKeys_.begin());
            if (pending == end) {
                if (used_ == pendingKeys_.size()) pendingKeys_.emplace_back();
                pendingKeys_[used_].assign(key);
                ++used_;
            }
            number = static_cast<std::uint32_t>(keys_.size() + at);
        }
        // Only rows of known keys are recorded, in order, up to the first new
        // one: enough for the next subject to compare against.
        if (number < keys_.size()) {
            if (current_.size() <= row_) current_.emplace_back();
            current_[row_].first.assign(key);
            current_[row_].second = number;
            ++row_;
        }
        return number;
    }

    // One value of the subject's cell `number`; several are joined with ",".
    void Add(std::uint32_t number, std::string_view object, std::int64_t rowNumber) {
        if (slot_.size() <= number) slot_.resize(number + 1, -1);
        bool separator = object.find(',') != std::string_view::npos;
        if (slot_[number] < 0) {
            slot_[number] = static_cast<std::int32_t>(order_.size());
            order_.push_back(number);
            if (texts_.size() < order_.size())
                texts_.emplace_back(), rows_.emplace_back(), separator_.emplace_back();
            if (apart_) {
                texts_[order_.size() - 1].clear();
                AppendValue(texts_[order_.size() - 1], object);
            } else {
                texts_[order_.size() - 1].assign(object);
            }
            rows_[order_.size() - 1] = rowNumber;
            separator_[order_.size() - 1] = separator;
            if (counts_.size() < order_.size()) counts_.resize(order_.size());
            counts_[order_.size() - 1] = 1;
            return;
        }
        auto at = static_cast<std::size_t>(slot_[number]);
        ++counts_[at];
        if (apart_) {
            AppendValue(texts_[at], object);
        } else {
            texts_[at].push_back(',');
            texts_[at].append(object);
        }
        if (separator) separator_[at] |= 1;
        separator_[at] |= 2;
    }

    void EndSubject() {
        std::swap(previous_, current_);
        previous_.resize(row_);
    }

    // The subject is of the class: its new keys become columns and its row
    // goes to the spool.
    void Keep(std::string_view subject, TSpool& spool) {
        auto known = static_cast<std::uint32_t>(keys_.size());
        for (std::size_t i = 0; i < used_; ++i) {
            discovered_.emplace(pendingKeys_[i], known + static_cast<std::uint32_t>(i));
            keys_.push_back(pendingKeys_[i]);
            firstRows_.push_back(0);
        }
        spool.BeginRow(subject, static_cast<std::uint32_t>(order_.size()));
        for (std::size_t i = 0; i < order_.size(); ++i) {
            std::uint32_t number = order_[i];
            // A cell that joins several values of which one holds the
            // separator cannot be split again.
            if (separator_[i] == 3) {
                if (ambiguous_.size() <= number) ambiguous_.resize(number + 1, 0);
                ++ambiguous_[number];
            }
            if (number >= known || rows_[i] < firstRows_[number]) firstRows_[number] = rows_[i];
            spool.Cell(number, texts_[i]);
        }
        spool.EndRow();
        if (!profiler_) return;
        profiler_->Subject(subject);
        for (std::size_t i = 0; i < order_.size(); ++i)
            profiler_->Cell(order_[i], texts_[i], counts_[i]);
        for (const TNotedValue& value : values_)
            profiler_->Value(value.Number, value.Text, value.Datatype);
    }

    // The columns by their first appearance in the document, so that the
    // same file always shows the same columns.
    std::vector<std::uint32_t> ByFirstRow() const {
        std::vector<std::uint32_t> order(keys_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return firstRows_[a] < firstRows_[b];
        });
        return order;
    }
    std::size_t KeyCount() const { return keys_.size(); }
    const std::string& Key(std::uint32_t number) const { return keys_[number]; }
    std::int64_t Ambiguous(std::uint32_t number) const {
        return number < ambiguous_.size() ? ambiguous_[number] : 0;
    }

private:
    struct TNotedValue {
        std::uint32_t Number;
        std::string Text;
        std::string Datatype;
    };

    TRelationalProfiler* profiler_;
    bool apart_;                           // cells keep their values apart instead of joining them
    std::vector<TNotedValue> values_;      // the subject's, when profiling
    std::vector<std::int64_t> counts_;     // values in each cell, by position in order_
    std::vector<std::string> keys_;        // by discovery number
    std::vector<std::int64_t> firstRows_;  // the row that showed each key first
    std::unordered_map<std::string, std::uint32_t> discovered_;
    std::vector<std::int64_t> ambiguous_;  // ambiguous cells by discovery number
    // The subject being read, by position in order_.
    std::vector<std::uint32_t> order_;
    std::vector<std::string> texts_;
    std::vector<std::int64_t> rows_;
    std::vector<char> separator_;  // its values hold the separator (1), it joins several (2)
    std::vector<std::string> pendingKeys_;  // keys not yet discovered, the first used_
    std::size_t used_ = 0;
    std::vector<std::int32_t> slot_;  // discovery number -> position in order_, -1 for none
    // The keys of the previous subject's rows, and of this one's so far.
    std::vector<std::pair<std::string, std::uint32_t>> previous_, current_;
    std::size_t row_ = 0;
};

template <class Rows>
bool TRelationalStrategy::ReadSubjects(Rows& scan, bool checkOrder) {
    spool_->Truncate();
    columns_.assign(1, "subject");
    recordCount_ = 0;
    longestSubject_ = 0;
    std::unique_ptr<TSeenSubjects> seen;
    if (checkOrder)
        seen = std::make_unique<TSeenSubjects>(query_.ScalarInteger("select count(1) from t_spo"));
    TPivot pivot(profiler_, keepApart_);
    if (profiler_) profiler_->Begin();
    std::string subject;
    bool more = scan.Next();
    while (more) {
        subject.assign(scan.Subject());
        if (seen) {
            if (seen->MaybeSeen(subject)) return false;
            seen->Add(subject);
        }
        bool ofClass = classType_.empty();
        pivot.BeginSubject();
        do {
            std::string_view predicate = scan.Predicate();
            std::string_view object = scan.Object();
            if (!ofClass && object == classType_) ofClass = true;
            if (predicate != "subject") {
                // A column is one predicate as the document names it: two
                // predicates of one name stay apart, one predicate's values
                // of several datatypes or languages share it.
                key_.assign(predicate);
                key_.push_back('\0');
                key_.append(scan.PredicateIri());
                std::uint32_t number = pivot.Number(key_);
                pivot.Add(number, object, scan.RowNumber());
                pivot.Note(number, object, scan.ObjectDatatype());
            }
            more = scan.Next();
        } while (more && scan.Subject() == subject);
        pivot.EndSubject();
        if (!ofClass) continue;
        ++recordCount_;
        if (recordCount_ % TLoadProgressHook::kRows == 0)
            TLoadProgressHook::Tell(recordCount_, "subjects");
        longestSubject_ = std::max(longestSubject_, static_cast<std::int64_t>(CharCount(subject)));
        pivot.Keep(subject, *spool_);
    }
    TakeColumns(pivot);
    return true;
}

void TRelationalStrategy::TakeColumns(const TPivot& pivot) {
    spoolColumn_.assign(pivot.KeyCount(), 0);
    ambiguousCells_.assign(1, 0);
    columnIris_.assign(1, std::string());
    for (std::uint32_t number : pivot.ByFirstRow()) {
        spoolColumn_[number] = static_cast<int>(columns_.size());
        const std::string& key = pivot.Key(number);
        std::size_t cut = key.find('\0');
        columns_.push_back(key.substr(0, cut));
        columnIris_.push_back(key.substr(cut + 1));
        ambiguousCells_.push_back(pivot.Ambiguous(number));
    }
    rowWidth_ = columns_.size();
    if (profiler_) profiler_->Finish(spoolColumn_);
}

bool TRelationalStrategy::SpoolCurrent() const {
    return spool_ && spooledClass_ == classType_ && spooledSource_ == sourceVersion_ &&
           spooledApart_ == keepApart_ && (!table_ || table_->Generation() == spooledGeneration_);
}

std::int64_t TRelationalStrategy::GetRecordCount() {
    query_.Close();
    // Preparing the columns counted the subjects already.
    if (SpoolCurrent()) return recordCount_;
    if (classType_.empty())
        return query_.ScalarInteger("select count(distinct subject) from t_spo");
    return query_.ScalarInteger("select count(distinct subject) from t_spo where object=?",
                                {classType_});
}

bool TRelationalStrategy::SubjectsGrouped() {
    if (table_ && table_->Generation() == groupedGeneration_) return grouped_;
    query_.Close();
    TSeenSubjects seen(query_.ScalarInteger("select count(1) from t_spo"));
    TSqliteStatement scan = query_.Database().Prepare("select subject from t_spo order by rowid");
    std::string previous;
    bool grouped = true;
    bool first = true;
    while (scan.Step()) {
        std::string_view subject = scan.ColumnText(0);
        if (!first && subject == previous) continue;
        if (seen.MaybeSeen(subject)) {
            grouped = false;
            break;
        }
        seen.Add(subject);
        previous.assign(subject);
        first = false;
    }
    grouped_ = grouped;
    if (table_) groupedGeneration_ = table_->Generation();
    return grouped_;
}

void TRelationalStrategy::OpenQuery() {
    // Columns prepared before the statements changed (or for another class)
    // would misplace the values: prepare them again.
    if (!SpoolCurrent()) PrepareColumns();
    CloseQuery();
    // The column list is shared with the other view; the row keeps the width
    // the columns were prepared with.
    cells_.assign(rowWidth_, std::string());
    eof_ = false;
    replaying_ = true;
    spool_->Rewind();
    ReadNextRow();
}

void TRelationalStrategy::CloseQuery() {
    query_.Close();
    replaying_ = false;
    eof_ = true;
}

void TRelationalStrategy::Next() {
    if (!eof_) ReadNextRow();
}

void TRelationalStrategy::ReadNextRow() {
    for (std::size_t i = 1; i < cells_.size(); ++i) cells_[i].clear();
    filled_.assign(cells_.size(), 0);
    filled_[0] = 1;
    values_.resize(cells_.size());
    for (auto& values : values_) values.clear();
    bool read = spool_->Read(cells_[0], key_, [&](std::uint32_t number, const std::string& text) {
        int column = number < spoolColumn_.size() ? spoolColumn_[number] : -1;
        if (column <= 0 || column >= static_cast<int>(cells_.size())) return;
        auto at = static_cast<std::size_t>(column);
        filled_[at] = 1;
        if (!spooledApart_) {
            cells_[at].assign(text);
            return;
        }
        TMultiValues policy = at < policies_.size() ? policies_[at] : TMultiValues::Join;
        RenderCell(cells_[column], text, policy);
        if (policy == TMultiValues::Table)
            ForEachValue(text, [&](std::string_view value) { values_[at].emplace_back(value); });
    });
    if (!read) {
        eof_ = true;
        return;
    }
    // A subject without a value of a Json column holds the empty array: a
    // JSON column takes no empty text.
    if (spooledApart_)
        for (std::size_t i = 1; i < cells_.size() && i < policies_.size(); ++i)
            if (policies_[i] == TMultiValues::Json && !filled_[i]) {
                cells_[i] = "[]";
                filled_[i] = 1;
            }
}

bool TRelationalStrategy::FieldIsNull(int index) const {
    return !eof_ && index > 0 && index < static_cast<int>(filled_.size()) && !filled_[index];
}

const std::vector<std::string>& TRelationalStrategy::ColumnValues(std::size_t column) const {
    static const std::vector<std::string> kNone;
    return eof_ || column >= values_.size() ? kNone : values_[column];
}

std::string_view TRelationalStrategy::FieldText(int index) const {
    if (eof_ || index < 0 || index >= static_cast<int>(cells_.size())) return {};
    return cells_[index];
}

void TRelationalStrategy::LoadSample(int n) {
    sampleRows_.clear();
    OpenQuery();
    for (int i = 0; i < n && !eof_; ++i) {
        sampleRows_.push_back(cells_);
        Next();
    }
    CloseQuery();
}

}  // namespace velmora
