/*
 * Holds one RDF file's triple table, query and two view strategies, and moves through rows across
 * chunked loads. Build picks the loader from the file's kind, decides from its size whether to
 * load it whole, clears the prefixes, classes, query and table, and runs the first load.
 * SetDataViewMode and SetClassType select the strategy and prepare its columns; both strategies
 * share classes_, columns_, sampleRows_ and query_. OpenQuery, MoveTo, HasMore and Next go through
 * SkipExhaustedChunks, which loads the next chunk whenever the query runs out of rows.
 */
#include "URdfFileStruct.h"

#include <stdexcept>

#include "rdf/UJsonLdLoader.h"
#include "rdf/UNqLoader.h"
#include "rdf/UNtLoader.h"
#include "rdf/URdfUtil.h"
#include "rdf/URelationalStrategy.h"
#include "rdf/USPOStrategy.h"
#include "rdf/UTurtleLoader.h"
#include "rdf/UXmlLoader.h"
#include "rdf/text/UFileUtil.h"

namespace velmora {

std::unique_ptr<TRdfLoader> CreateRdfLoader(const std::string& kind, const std::string& fileName) {
    if (kind == "turtle" || kind == "n3") return std::make_unique<TTurtleLoader>(fileName);
    if (kind == "ntriples") return std::make_unique<TNtLoader>(fileName);
    if (kind == "nquads") return std::make_unique<TNqLoader>(fileName);
    if (kind == "xml") return std::make_unique<TXmlLoader>(fileName);
    if (kind == "jsonld") return std::make_unique<TJsonLdLoader>(fileName);
    throw std::runtime_error("Not supported RDF format");
}

// Members initialise in declaration order: db_ comes before table_ and query_, and the shared
// lists come before the strategies that hold references to them.
TRdfFileStruct::TRdfFileStruct()
    : table_(db_),
      query_(db_),
      spo_(std::make_unique<TSPOStrategy>(classes_, columns_, sampleRows_, query_)),
      relational_(std::make_unique<TRelationalStrategy>(classes_, columns_, sampleRows_, query_)) {
    relational_->SetTripleTable(&table_);
}

TRdfFileStruct::~TRdfFileStruct() {
    query_.Close();
}

TRdfDataModeStrategy& TRdfFileStruct::Current() {
    if (relationalCurrent_) return *relational_;
    return *spo_;
}

void TRdfFileStruct::Build(const std::string& fileName) {
    fileName_ = fileName;
    DescribeFileInLog(fileName);
    std::uint64_t size = GetFileSize(fileName);
    // A file of exactly 20971520 bytes is still loaded whole with a choice of mode; one byte more
    // is loaded in chunks, and the mode choice is turned off.
    modeChoice_ = size <= kWholeLoadLimit;
    loadAll_ = modeChoice_;
    prefixes_.Clear();
    classes_.Clear();
    // The query is closed before the table it reads is cleared.
    query_.Close();
    table_.Clear();
    rdfKind_ = RdfKindOfFile(fileName);
    loader_ = CreateRdfLoader(rdfKind_, fileName);
    loader_->SetPrefixList(&prefixes_);
    loader_->SetClassList(&classes_);
    loader_->SetTable(&table_);
    loader_->SetLoadAll(loadAll_);
    loader_->LoadStructure();
    // This final flush covers anything the loader added after its own last flush.
    table_.Flush();
}

void TRdfFileStruct::SetDataViewMode(const std::string& mode) {
    dataViewMode_ = mode;
    // Relational mode only switches the strategy; its columns come later from SetClassType. S-P-O
    // prepares its columns at once and shows them unchanged.
    if (mode == kModeRelational) {
        relationalCurrent_ = true;
        return;
    }
    relationalCurrent_ = false;
    spo_->SetRdfKind(rdfKind_);
    spo_->PrepareColumns();
    displayColumns_ = columns_;
}

void TRdfFileStruct::SetClassType(const std::string& classType) {
    classType_ = classType;
    relational_->SetClassType(classType);
    relational_->SetRdfKind(rdfKind_);
    relational_->PrepareColumns();
    RebuildDisplayNames();
}

void TRdfFileStruct::RebuildDisplayNames() {
    displayColumns_.clear();
    // For kinds other than Turtle and N3, the display name is the column's local name, and a name
    // already shown gets "_1": two columns ending in "name" show as "name" and "name_1".
    if (rdfKind_ != "turtle" && rdfKind_ != "n3") {
        for (const auto& column : columns_) {
            std::string name = LocalName(column);
            for (const auto& existing : displayColumns_) {
                if (existing == name) {
                    name += "_1";
                    break;
                }
            }
            displayColumns_.push_back(name);
        }
        return;
    }
    for (const auto& column : columns_) {
        std::string name = column;
        // For Turtle and N3, the first prefix whose non-empty IRI occurs in the column replaces
        // everything up to the end of that IRI, so a column holding the IRI of prefix ex followed
        // by "name" shows as "ex:name".
        for (const auto& [prefix, iri] : prefixes_.Entries()) {
            std::size_t pos = iri.empty() ? std::string::npos : column.find(iri);
            if (pos != std::string::npos) {
                name = prefix + ":" + column.substr(pos + iri.size());
                break;
            }
        }
        displayColumns_.push_back(name);
    }
}

bool TRdfFileStruct::IsPartial() const {
    return !relationalCurrent_ && !loadAll_;
}

std::int64_t TRdfFileStruct::GetRecordCount() {
    if (IsPartial()) return loader_->EstimatedTotal();
    return Current().GetRecordCount();
}

void TRdfFileStruct::LoadSample(int n) {
    Current().LoadSample(n);
}

void TRdfFileStruct::OpenQuery() {
    Current().OpenQuery();
    SkipExhaustedChunks();
}

void TRdfFileStruct::CloseQuery() {
    Current().CloseQuery();
}

void TRdfFileStruct::SkipExhaustedChunks() {
    // Without a loader, or when the file was loaded whole, there is no further chunk to load, so
    // the loop stops.
    while (query_.Eof() && !loadAll_ && loader_ && loader_->HasMore()) {
        Current().CloseQuery();
        loader_->LoadNextChunk();
        Current().OpenQuery();
    }
}

void TRdfFileStruct::MoveTo(std::int64_t n) {
    // A chunked file is rewound and the view reopened, since earlier rows may belong to chunks
    // already cleared; a whole load simply goes back to the first row. Either way, row n is then
    // reached by n calls to Next.
    if (IsPartial() || (!loadAll_ && loader_)) {
        Current().CloseQuery();
        loader_->Restart();
        Current().OpenQuery();
    } else {
        query_.First();
    }
    SkipExhaustedChunks();
    for (std::int64_t i = 0; i < n && !query_.Eof(); ++i) Next();
}

bool TRdfFileStruct::HasMore() {
    SkipExhaustedChunks();
    return !query_.Eof();
}

void TRdfFileStruct::Next() {
    query_.Next();
    SkipExhaustedChunks();
}

void TRdfFileStruct::ReadCurrentRow(std::vector<std::string>& row) const {
    if (query_.Eof()) {
        row.clear();
        return;
    }
    int fields = query_.FieldCount();
    row.resize(fields);  // assign reuses each string's buffer from the last row
    for (int i = 0; i < fields; ++i) row[i].assign(query_.FieldText(i));
}

std::string_view TRdfFileStruct::FieldText(int index) const {
    if (query_.Eof() || index < 0 || index >= query_.FieldCount()) return {};
    return query_.FieldText(index);
}

int TRdfFileStruct::FieldCount() const {
    return query_.Eof() ? 0 : query_.FieldCount();
}

}  // namespace velmora
