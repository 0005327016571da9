#pragma once
// The rejected-row file of one conversion item: the rows that could not be
// written, as CSV (RFC 4180: comma-separated, every value quoted, inner quotes
// doubled, line breaks kept inside the quotes), UTF-8 with a byte-order mark, a
// header line of column names when the source has names. A source whose rows
// bring value lists (several values of a column kept apart) adds a column per
// list, "<list> values", holding its values as a JSON array. Every row ends with
// the column "Reject Reason": why it was rejected, so that rows refused by the
// server and rows whose fate is unknown can be told apart. Both write
// strategies put their rows here in this one form.
//
// The file is created only at the first rejected row, next to the source (or, when
// that folder cannot be written, in the documents folder "Velmora"); an earlier
// file of the same name is kept as name + ".bak". When the item ends without
// rejected rows, a file of that name left by an earlier run becomes the ".bak"
// too: it may be the only record of the rows that run could not write.
//
// A name is never shared by two running items, of this process or another:
// an item claims its name at Init, and one that finds it claimed takes the
// first free numbered name beside it ("a_bad.1.txt"), so that no run renames
// or deletes a file that another one is writing.
//
// Nothing here stops a run: creating, writing and closing errors are logged at
// debug level ("Create bad file error: ", "Write bad file error: ", "Close bad
// file error: ") and the run goes on.

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "engine/io/UDataWriter.h"
#include "engine/io/UTxtWriter.h"
#include "text/UFileUtil.h"

namespace velmora {

class TDataReader;

class TBadFileCreator {
public:
    TBadFileCreator();
    TBadFileCreator(const TBadFileCreator&) = delete;
    TBadFileCreator& operator=(const TBadFileCreator&) = delete;

    // Takes the file name, the header flag and the columns from `reader`, which
    // must outlive the item.
    void Init(TDataReader& reader);
    // Start of the item: nothing written yet.
    void StartCreate();
    // Appends the reader's current row (raw values) and the reason;
    // `inputRow`: its number in the source (-1: not known).
    void WriteRow(const std::string& reason, std::int64_t inputRow = -1);
    // Appends a row a writer rejected (missing values are written empty).
    void WriteRejected(const TRejectedRow& row, std::int64_t inputRow = -1);
    // Closes the file; deletes it when nothing was written during this item. Does
    // nothing when Init did not run for the item.
    void EndCreate();

    // Where the rows go (the documents folder once next to the source failed).
    const std::string& FileName() const { return fileName_; }
    // Rows were written during this item.
    bool HasContent() const { return hasContent_; }
    // The rows go after those of an existing file instead of replacing it:
    // the file of the run being resumed keeps what that run rejected.
    void SetAppend(bool append) { append_ = append; }
    // Rejected rows that could not be written to the file (a full disk, an
    // I/O error), and why the first could not.
    std::int64_t Unrecorded() const { return unrecorded_; }
    const std::string& UnrecordedReason() const { return unrecordedReason_; }

    static constexpr const char* kReasonColumn = "Reject Reason";

private:
    bool EnsureOpen();
    void NoteUnrecorded(const std::string& reason);
    // The hidden file beside it that lists the input row of each row it
    // holds, so that a resumed run that meets a refused row again does not
    // list it twice.
    std::string RowsFileName() const;
    // Claims `path`, or the first numbered name beside it that no running
    // item holds, and returns the name claimed.
    std::string ClaimFreeName(const std::string& path);
    template <typename ValueAt>
    void Append(ValueAt valueAt, const std::string& reason, std::int64_t inputRow);

    std::string fileName_;
    TFileNameClaim claim_;  // on fileName_, from Init to EndCreate
    bool opened_ = false;
    bool hasContent_ = false;
    bool append_ = false;
    std::FILE* rowsFile_ = nullptr;    // RowsFileName, open with the file
    std::set<std::int64_t> heldRows_;  // input rows the file holds already
    std::int64_t unrecorded_ = 0;
    std::string unrecordedReason_;
    TDataReader* reader_ = nullptr;       // the item's reader, not owned
    std::unique_ptr<TTxtWriter> writer_;  // encoding "UTF-8 + BOM"
    int columnCount_ = 0;                 // the reader's columns, without the reason
    int listCount_ = 0;                   // the reader's value lists, a JSON array each
    bool initialized_ = false;            // Init ran for the current item
};

}  // namespace velmora
