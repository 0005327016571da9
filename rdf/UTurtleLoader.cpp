/*
 * Reads a Turtle-like text file line by line into the triple table. Lines are joined into a
 * statement until one ends with ".", and the statement is then split into a subject and
 * predicate-object lines. LoadStructure makes the first pass, registering prefixes and estimating
 * the total row count. LoadNextChunk replaces the table's contents with the next batch of
 * statements, and Restart goes back to the file's start. The current predicate and blank-node
 * prefix carry across lines, so a line holding only an object continues the predicate before it.
 */
#include "UTurtleLoader.h"

#include <cmath>

#include "rdf/URdfUtil.h"
#include "rdf/text/UBlockTextReader.h"
#include "rdf/text/UFileLineCountCache.h"
#include "rdf/text/UStringUtil.h"

namespace velmora {

TTurtleLoader::TTurtleLoader(std::string fileName)
    : TRdfLoader(std::move(fileName)), reader_(std::make_unique<TBlockTextReader>()) {
    reader_->Open(fileName_);
    reader_->SetEncodingName("UTF-8");
}

TTurtleLoader::~TTurtleLoader() = default;

void TTurtleLoader::LoadStructure() {
    linesRead_ = 0;
    rowsAdded_ = 0;
    ReadStatements(true, loadAll_ ? -1 : kChunkStatements);
    if (linesRead_ == 0) {
        estimatedTotal_ = 0;
    } else {
        double lines = static_cast<double>(TFileLineCountCache::GetLineCount(fileName_));
        // Rows per statement line seen so far are scaled to the whole file: 200 lines read giving
        // 500 rows in a 10,000-line file estimate 25,000 rows.
        estimatedTotal_ = static_cast<int>(std::lround(lines / linesRead_ * rowsAdded_));
    }
}

bool TTurtleLoader::HasMore() {
    return reader_->HasNext();
}

void TTurtleLoader::LoadNextChunk() {
    // Each chunk replaces the previous one in the table instead of adding to it.
    table_->Clear();
    ReadStatements(false, kChunkStatements);
}

void TTurtleLoader::Restart() {
    reader_->Reset();
    // Lines left after the last "." of the document belong to no statement;
    // they must not be glued onto the first statement of the new pass.
    statement_.clear();
    LoadNextChunk();
}

void TTurtleLoader::ReadStatements(bool structure, int limit) {
    int processed = 0;
    while ((limit < 0 || processed < limit) && reader_->HasNext()) {
        reader_->ReadLine();
        std::string_view line = TrimView(reader_->CurrentLine());
        if (line.empty() || line.front() == '#') continue;
        if (StartsWith(line, "@base") || StartsWith(line, "BASE")) continue;
        if (StartsWith(line, "@prefix") || StartsWith(line, "PREFIX")) {
            // Prefixes are taken only in the structure pass; later passes meet the same lines
            // again and skip them.
            if (structure) RegisterPrefix(std::string(line));
            continue;
        }
        std::string_view text = StripTrailingComment(line);
        statement_.emplace_back(text);
        // Only the structure pass counts lines, for the estimate.
        if (structure) ++linesRead_;
        if (EndsWith(text, ".")) {
            ProcessStatement();
            ++processed;
        }
    }
    // Commits the transaction that the inserts opened.
    table_->Flush();
}

void TTurtleLoader::RegisterPrefix(const std::string& line) {
    std::string text = StartsWith(line, "PREFIX") ? Trim(TextAfter(line, "PREFIX"))
                                                  : Trim(TextAfter(line, "@prefix"));
    std::string name = Trim(TextBefore(text, ":"));
    if (name.empty()) return;
    prefixes_->Set(name, TextBetween(text, "<", ">"));
}

void TTurtleLoader::ProcessStatement() {
    if (statement_.empty()) return;
    std::string_view first = statement_.front();
    // The first line splits at its first tab if it has one, else at its first space. "ex:a ex:p
    // \"v\" ;" gives subject ex:a, expanded through the prefixes, and the rest, "ex:p \"v\" ;", is
    // handled like any following line.
    const char separator = first.find('\t') != std::string_view::npos ? '\t' : ' ';
    std::size_t at = first.find(separator);
    std::string subject = ExpandPrefix(at != std::string_view::npos ? first.substr(0, at) : TrimView(first));
    AddStatementLine(subject, at != std::string_view::npos ? first.substr(at + 1) : std::string_view());
    for (std::size_t i = 1; i < statement_.size(); ++i) AddStatementLine(subject, statement_[i]);
    statement_.clear();
}

void TTurtleLoader::AddStatementLine(const std::string& subject, std::string_view rawLine) {
    // Views into the statement's lines: only what outlives the line is copied.
    std::string_view line = TrimView(rawLine);
    if (line.empty()) return;
    // A line ending in "[" opens a blank node: its predicate's local name becomes a prefix for the
    // predicates inside, and the line adds no row. A line with "]" that ends in ";" or "." closes
    // it, also without a row.
    if (EndsWith(line, "[")) {
        blankNodePrefix_ = LocalName(TrimView(line.substr(0, line.find('['))));
        return;
    }
    if (line.find(']') != std::string_view::npos && (EndsWith(line, ";") || EndsWith(line, "."))) {
        blankNodePrefix_.clear();
        return;
    }
    if (EndsWith(line, ",") || EndsWith(line, ";") || EndsWith(line, ".")) line.remove_suffix(1);
    line = TrimView(line);

    const char separator = line.find('\t') != std::string_view::npos ? '\t' : ' ';
    std::string_view objectPart = line;
    // Without a separator the line is only an object and keeps the predicate of the line before,
    // as after a ",".
    if (std::size_t at = line.find(separator); at != std::string_view::npos) {
        currentPredicate_ = LocalName(TrimView(line.substr(0, at)));
        objectPart = TrimView(line.substr(at + 1));
    }

    std::string object;
    std::string datatype;
    // Typed literal: "\"5\"^^xsd:int" gives the quoted text as object and "xsd:int" as datatype.
    if (std::size_t caret = objectPart.find("^^"); caret != std::string_view::npos) {
        object = Dequote(objectPart.substr(0, caret), '"');
        datatype = objectPart.substr(caret + 2);
    } else if (objectPart.find('@') != std::string_view::npos) {
        if (std::size_t comma = objectPart.find(','); comma != std::string_view::npos) {
            // The untagged value before the comma keeps the plain predicate and
            // is not counted in the estimate.
            AddTriple(subject, currentPredicate_, Dequote(objectPart.substr(0, comma), '"'), "", "");
            objectPart = objectPart.substr(comma + 1);
        }
        // Language tag: "\"chat\"@fr" under predicate label gives object chat, datatype "fr" and
        // predicate "label_fr".
        std::size_t tag = objectPart.find('@');
        object = Dequote(tag == std::string_view::npos ? std::string_view() : TrimView(objectPart.substr(0, tag)), '"');
        if (tag != std::string_view::npos) datatype = objectPart.substr(tag + 1);
        currentPredicate_ = LocalName(currentPredicate_) + "_" + datatype;
    } else if (currentPredicate_ == "a" || LocalName(currentPredicate_) == "type") {
        object = objectPart;
        classes_->Add(StripAngleBrackets(objectPart));
    } else {
        object = Dequote(objectPart, '"');
    }
    // Inside a blank node opened by "address [", a predicate city is stored as "address_city".
    if (!blankNodePrefix_.empty()) currentPredicate_ = blankNodePrefix_ + "_" + currentPredicate_;
    AddTriple(subject, currentPredicate_, object, "", datatype);
    // Counted for the estimate in LoadStructure.
    ++rowsAdded_;
}

}  // namespace velmora
