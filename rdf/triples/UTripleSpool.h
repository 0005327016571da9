#pragma once
// Statements kept in the order they were read, in a temporary file: the cheap
// store of a large document read whole for the relational view. Appending
// costs a buffered write, reading them back a buffered read; memory stays at
// the buffers and a fixed-size record of the subjects seen.
//
// While rows are appended the spool learns whether every subject's rows stand
// together (Grouped). A subject can wrongly count as met before (rarely): that
// only sends the document down the slower, sorting path.
//
// Typical use:
//   TTripleSpool spool(expectedRows);
//   loader.SetTable(&spool); loader.LoadStructure(); spool.Flush();
//   for (spool.Rewind(); spool.Next();) Use(spool.Subject(), spool.Object());

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rdf/files/USpoolFile.h"
#include "rdf/triples/UTripleSink.h"

namespace velmora {

class TTripleSpool : public TTripleSink {
public:
    // expectedRows sizes the record of subjects; throws std::runtime_error
    // when no temporary file can be created.
    explicit TTripleSpool(std::int64_t expectedRows);
    ~TTripleSpool() override;
    TTripleSpool(const TTripleSpool&) = delete;
    TTripleSpool& operator=(const TTripleSpool&) = delete;

    void Append(std::string_view subject, std::string_view predicate, std::string_view object,
                std::string_view graphName, std::string_view objectDatatype,
                std::string_view predicateIri = {}) override;
    void Flush() override;
    void Clear() override;

    std::int64_t Rows() const { return rows_; }
    // Whether every subject's rows were appended one after the other.
    bool Grouped() const { return grouped_; }

    // Goes back to the first row; Next then reads the rows in order.
    void Rewind();
    bool Next();
    // Fields of the row Next read, valid until the next Next.
    std::string_view Subject() const { return fields_[0]; }
    std::string_view Predicate() const { return fields_[1]; }
    std::string_view Object() const { return fields_[2]; }
    std::string_view GraphName() const { return fields_[3]; }
    std::string_view ObjectDatatype() const { return fields_[4]; }
    std::string_view PredicateIri() const { return fields_[5]; }
    // Position of that row, counted from 1.
    std::int64_t RowNumber() const { return read_; }

private:
    bool MaybeSeen(std::uint64_t hash) const;
    void Remember(std::uint64_t hash);

    TSpoolFile file_;
    std::int64_t rows_ = 0;
    std::int64_t read_ = 0;
    static constexpr int kFields = 6;
    std::string fields_[kFields];
    std::string lastSubject_;
    bool grouped_ = true;
    std::vector<std::uint64_t> seen_;  // bits: the subjects whose rows ended
};

}  // namespace velmora
