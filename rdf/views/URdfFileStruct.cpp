#include "rdf/views/URdfFileStruct.h"

#include <fmt/format.h>

#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "log/ULog.h"
#include "rdf/json/UJsonLdLoader.h"
#include "rdf/loaders/UNqLoader.h"
#include "rdf/loaders/UNtLoader.h"
#include "rdf/loaders/UTurtleLoader.h"
#include "rdf/loaders/UXmlLoader.h"
#include "rdf/triples/URdfUtil.h"
#include "rdf/triples/UTripleSpool.h"
#include "rdf/views/URelationalStrategy.h"
#include "rdf/views/USPOStrategy.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

std::unique_ptr<TRdfLoader> CreateRdfLoader(const std::string& kind, const std::string& fileName) {
    if (kind == "turtle" || kind == "n3") return std::make_unique<TTurtleLoader>(fileName);
    if (kind == "ntriples") return std::make_unique<TNtLoader>(fileName);
    if (kind == "nquads") return std::make_unique<TNqLoader>(fileName);
    if (kind == "xml") return std::make_unique<TXmlLoader>(fileName);
    if (kind == "jsonld") return std::make_unique<TJsonLdLoader>(fileName);
    throw std::runtime_error("Not supported RDF format");
}

namespace {

// In-memory triple tables of structures that are gone, emptied, for the next
// ones: a folder of many small files would otherwise open a database and
// prepare the table's statements for every file, which costs more than
// reading a small file. Only stores that stayed small are kept, since an
// emptied in-memory database keeps the pages it grew to.
class TStorePool {
public:
    struct TStore {
        std::unique_ptr<TSqliteDatabase> db;
        std::unique_ptr<TTripleTable> table;
    };

    // Never destroyed: structures held by static caches give their stores
    // back while the program exits.
    static TStorePool& Instance() {
        static auto* pool = new TStorePool;
        return *pool;
    }

    TStore Take() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!stores_.empty()) {
                TStore store = std::move(stores_.back());
                stores_.pop_back();
                return store;
            }
        }
        TStore store;
        store.db = std::make_unique<TSqliteDatabase>(TSqliteDatabase::kMemory);
        store.table = std::make_unique<TTripleTable>(*store.db);
        return store;
    }

    void Give(TStore store) noexcept {
        try {
            if (store.db->PageBytes() > kMaxKeptBytes) return;
            store.table->Clear();
            std::lock_guard<std::mutex> lock(mutex_);
            if (stores_.size() < kMaxKept) stores_.push_back(std::move(store));
        } catch (...) {
            // A store that cannot be emptied is simply not kept.
        }
    }

private:
    static constexpr std::size_t kMaxKept = 4;
    static constexpr std::int64_t kMaxKeptBytes = 4 << 20;
    std::mutex mutex_;
    std::vector<TStore> stores_;
};

}  // namespace

TRdfFileStruct::TRdfFileStruct() {
    CreateStore(TSqliteDatabase::kMemory);
}

TRdfFileStruct::~TRdfFileStruct() {
    query_->Close();
    ReleaseStore();
}

void TRdfFileStruct::ReleaseStore() {
    // The old loader, views and query go before the table and database they
    // live in.
    loader_.reset();
    spool_.reset();
    relational_.reset();
    spo_.reset();
    query_.reset();
    if (table_ && !inFile_) TStorePool::Instance().Give({std::move(db_), std::move(table_)});
    table_.reset();
    db_.reset();
}

void TRdfFileStruct::CreateStore(TSqliteDatabase::TStorage storage) {
    ReleaseStore();
    if (storage == TSqliteDatabase::kMemory) {
        TStorePool::TStore store = TStorePool::Instance().Take();
        db_ = std::move(store.db);
        table_ = std::move(store.table);
    } else {
        db_ = std::make_unique<TSqliteDatabase>(storage);
        table_ = std::make_unique<TTripleTable>(*db_);
    }
    query_ = std::make_unique<TSqliteQuery>(*db_);
    spo_ = std::make_unique<TSPOStrategy>(classes_, columns_, sampleRows_, *query_);
    relational_ = std::make_unique<TRelationalStrategy>(classes_, columns_, sampleRows_, *query_);
    relational_->SetTripleTable(table_.get());
    inFile_ = storage == TSqliteDatabase::kTemporaryFile;
}

void TRdfFileStruct::LoadWholeIntoSpool() {
    TLog::Global().Debug("Relational view of " + fileName_ + ": reading the whole document");
    prefixes_.Clear();
    classes_.Clear();
    query_->Close();
    table_->Clear();
    loader_.reset();
    // About one statement per 80 bytes sizes the spool's record of subjects.
    spool_ = std::make_unique<TTripleSpool>(static_cast<std::int64_t>(GetFileSize(fileName_) / 80));
    NewLoader(spool_.get(), true);
    loader_->LoadStructure();
    skippedWhole_ = loader_->SkippedStatements();
    spool_->Flush();
    if (spool_->Rows() == 0) ThrowNoStatement();
    loadAll_ = true;
    if (spool_->Grouped()) {
        relational_->SetTripleSpool(spool_.get());
        return;
    }
    // Spread subjects need sorting: the table (in its file) does that.
    TLog::Global().Debug("Relational view of " + fileName_ + ": subjects are spread, sorting them");
    for (spool_->Rewind(); spool_->Next();)
        table_->Append(spool_->Subject(), spool_->Predicate(), spool_->Object(),
                       spool_->GraphName(), spool_->ObjectDatatype(), spool_->PredicateIri());
    table_->Flush();
    spool_.reset();
}

TRdfDataModeStrategy& TRdfFileStruct::Current() {
    if (relationalCurrent_) return *relational_;
    return *spo_;
}

const TRdfDataModeStrategy& TRdfFileStruct::Current() const {
    if (relationalCurrent_) return *relational_;
    return *spo_;
}

void TRdfFileStruct::Build(const std::string& fileName) {
    fileName_ = fileName;
    DescribeFileInLog(fileName);
    std::uint64_t size = GetFileSize(fileName);
    modeChoice_ = size <= kWholeLoadLimit;
    loadAll_ = modeChoice_;
    query_->Close();
    if (!loadAll_ && !inFile_) CreateStore(TSqliteDatabase::kTemporaryFile);
    rdfKind_ = RdfKindOfFile(fileName);
    Load();
}

void TRdfFileStruct::NewLoader(TTripleSink* sink, bool loadAll) {
    loader_.reset();
    loader_ = CreateRdfLoader(rdfKind_, fileName_);
    loader_->SetPrefixList(&prefixes_);
    loader_->SetClassList(&classes_);
    loader_->SetTable(sink);
    loader_->SetLoadAll(loadAll);
    loader_->SetKeepPrefixedNames(keepPrefixedNames_);
}

void TRdfFileStruct::SetKeepPrefixedNames(bool keep) {
    if (keep == keepPrefixedNames_) return;
    keepPrefixedNames_ = keep;
    // Only Turtle writes prefixed names; its statements are read again.
    if (rdfKind_ != "turtle" && rdfKind_ != "n3") return;
    relational_->SetTripleSpool(nullptr);
    spool_.reset();
    relationalCurrent_ = false;
    loadAll_ = modeChoice_;
    Load();
}

void TRdfFileStruct::Load() {
    joinWarned_.clear();
    prefixes_.Clear();
    classes_.Clear();
    query_->Close();
    table_->Clear();
    NewLoader(table_.get(), loadAll_);
    loader_->LoadStructure();
    skippedWhole_ = loader_->SkippedStatements();
    skippedBefore_ = 0;
    table_->Flush();
    // Bytes that give no statement are not an empty document: a Replace from
    // such a source must fail, not empty the table with "0 records".
    // (A chunk of a large file may hold none while later chunks do.)
    if (loadAll_ && GetFileSize(fileName_) > 0 && table_->Count() == 0) ThrowNoStatement();
    // A whole document is in the table now: its loader (with the reader that
    // may hold the whole file) would only take memory for as long as the
    // structure stays in the cache.
    if (loadAll_) loader_.reset();
}

namespace {
// Bytes that give no statement are not an empty document: a Replace from
// such a source must fail, not empty the table with "0 records".
[[noreturn]] void ThrowNoStatementIn(const std::string& fileName, std::int64_t skipped) {
    std::string why = skipped > 1    ? fmt::format("all {} statements were unreadable", skipped)
                      : skipped == 1 ? std::string("its one statement was unreadable")
                                     : std::string("no statement could be read");
    throw std::runtime_error(fmt::format("The RDF file \"{}\" holds {} bytes but {}.", fileName,
                                         GetFileSize(fileName), why));
}

// Counts the statements it passes on.
class TCountingSink : public TTripleSink {
public:
    explicit TCountingSink(TTripleSink& sink) : sink_(sink) {}
    void Append(std::string_view subject, std::string_view predicate, std::string_view object,
                std::string_view graphName, std::string_view objectDatatype,
                std::string_view predicateIri) override {
        ++rows;
        sink_.Append(subject, predicate, object, graphName, objectDatatype, predicateIri);
    }
    void Flush() override { sink_.Flush(); }
    // A chunk's statements were handed on already.
    void Clear() override {}
    std::int64_t rows = 0;

private:
    TTripleSink& sink_;
};
}  // namespace

void TRdfFileStruct::ThrowNoStatement() const {
    ThrowNoStatementIn(fileName_, loader_ ? loader_->SkippedStatements() : 0);
}

bool TRdfFileStruct::CanStreamStatements(const std::string& fileName) {
    return RdfKindOfFile(fileName) != "jsonld";
}

void TRdfFileStruct::StreamStatements(const std::string& fileName, TTripleSink& sink) {
    std::string kind = RdfKindOfFile(fileName);
    TPrefixList prefixes;
    TClassList classes;
    TCountingSink counted(sink);
    std::unique_ptr<TRdfLoader> loader = CreateRdfLoader(kind, fileName);
    loader->SetPrefixList(&prefixes);
    loader->SetClassList(&classes);
    loader->SetTable(&counted);
    // Read as the view reads it: a large document a chunk at a time.
    bool whole = GetFileSize(fileName) <= kWholeLoadLimit;
    loader->SetLoadAll(whole);
    loader->LoadStructure();
    while (!whole && loader->HasMore()) loader->LoadNextChunk();
    counted.Flush();
    if (counted.rows == 0 && GetFileSize(fileName) > 0)
        ThrowNoStatementIn(fileName, loader->SkippedStatements());
}

void TRdfFileStruct::SetDataViewMode(const std::string& mode) {
    dataViewMode_ = mode;
    if (mode == kModeRelational) {
        // Each chunk pivoted on its own would cut the subjects that straddle
        // chunks, and leave out the columns of later chunks.
        if (!loadAll_ && loader_ && !spool_) LoadWholeIntoSpool();
        relationalCurrent_ = true;
        return;
    }
    if (spool_) {
        // The statements are in the spool, not in the table: back to chunks.
        relational_->SetTripleSpool(nullptr);
        spool_.reset();
        loadAll_ = modeChoice_;
        Load();
    }
    relationalCurrent_ = false;
    spo_->SetRdfKind(rdfKind_);
    spo_->PrepareColumns();
    displayColumns_ = columns_;
}

std::string TRdfFileStruct::ClassAsStored(const std::string& classType) const {
    if (classType.empty() || classes_.Contains(classType)) return classType;
    // A prefixed name the file declares, for a class stored whole.
    std::size_t colon = classType.find(':');
    if (colon != std::string::npos)
        if (auto iri = prefixes_.Find(classType.substr(0, colon)))
            if (classes_.Contains(*iri + classType.substr(colon + 1)))
                return *iri + classType.substr(colon + 1);
    // A whole IRI, for a class stored as a prefixed name.
    for (const auto& [prefix, iri] : prefixes_.Entries()) {
        if (iri.empty() || classType.rfind(iri, 0) != 0) continue;
        std::string prefixed = prefix + ":" + classType.substr(iri.size());
        if (classes_.Contains(prefixed)) return prefixed;
    }
    return classType;
}

std::vector<std::pair<std::string, std::int64_t>> TRdfFileStruct::AmbiguousColumns() const {
    std::vector<std::pair<std::string, std::int64_t>> out;
    if (!relationalCurrent_) return out;
    // Only joined values run together; a column that keeps them apart is clear.
    for (std::size_t i = 1; i < displayColumns_.size(); ++i)
        if (std::int64_t cells = relational_->AmbiguousCells(i);
            cells > 0 && ColumnPolicy(displayColumns_[i]) == TMultiValues::Join)
            out.emplace_back(displayColumns_[i], cells);
    return out;
}

bool TRdfFileStruct::JoinWarningGiven() {
    return !joinWarned_.insert(classType_).second;
}

void TRdfFileStruct::SetClassType(const std::string& requested) {
    // A session may name the class as the file abbreviates it or whole.
    std::string classType = ClassAsStored(requested);
    classType_ = classType;
    relational_->SetClassType(classType);
    relational_->SetRdfKind(rdfKind_);
    relational_->PrepareColumns();
    RebuildDisplayNames();
    ApplyColumnPolicies();
}

void TRdfFileStruct::SetMultiValues(TMultiValues policy,
                                    std::map<std::string, TMultiValues> byColumn) {
    multiValues_ = policy;
    multiValuesByColumn_ = std::move(byColumn);
    bool apart = policy != TMultiValues::Join;
    for (const auto& [column, columnPolicy] : multiValuesByColumn_)
        apart = apart || columnPolicy != TMultiValues::Join;
    relational_->SetKeepValuesApart(apart);
    ApplyColumnPolicies();
}

std::int64_t TRdfFileStruct::LongestSubject() const {
    return relational_->LongestSubject();
}

TMultiValues TRdfFileStruct::ColumnPolicy(const std::string& displayName) const {
    auto it = multiValuesByColumn_.find(displayName);
    return it == multiValuesByColumn_.end() ? multiValues_ : it->second;
}

std::vector<int> TRdfFileStruct::TableColumns() const {
    std::vector<int> columns;
    if (!relationalCurrent_) return columns;
    for (std::size_t i = 1; i < displayColumns_.size(); ++i)
        if (ColumnPolicy(displayColumns_[i]) == TMultiValues::Table)
            columns.push_back(static_cast<int>(i));
    return columns;
}

const std::vector<std::string>& TRdfFileStruct::ColumnValues(int column) const {
    return relational_->ColumnValues(static_cast<std::size_t>(column));
}

void TRdfFileStruct::ApplyColumnPolicies() {
    std::vector<TMultiValues> policies(displayColumns_.size(), TMultiValues::Join);
    for (std::size_t i = 1; i < displayColumns_.size(); ++i)
        policies[i] = ColumnPolicy(displayColumns_[i]);
    relational_->SetColumnPolicies(std::move(policies));
}

std::string TRdfFileStruct::ModeNamed(std::string_view word) {
    for (const char* mode : {kModeSPO, kModeRelational})
        if (SameTextIgnoringCase(word, mode)) return mode;
    return {};
}

TClassProfile TRdfFileStruct::Profile(const std::string& classType, const std::atomic<bool>* stop) {
    TRelationalProfiler profiler;
    profiler.Stop = stop;
    relational_->SetProfiler(&profiler);
    try {
        SetClassType(classType);
    } catch (...) {
        relational_->SetProfiler(nullptr);
        throw;
    }
    relational_->SetProfiler(nullptr);
    TClassProfile profile = std::move(profiler.Result());
    profile.Class = classType_;
    for (std::size_t i = 0; i < profile.Columns.size() && i < displayColumns_.size(); ++i) {
        profile.Columns[i].Column = displayColumns_[i];
        if (i == 0) continue;
        profile.Columns[i].Predicate = relational_->ColumnIri(i);
        profile.Columns[i].DecideType(ColumnPolicy(displayColumns_[i]));
    }
    return profile;
}

void TRdfFileStruct::RebuildDisplayNames() {
    displayColumns_.clear();
    const bool turtle = rdfKind_ == "turtle" || rdfKind_ == "n3";
    std::unordered_set<std::string> used;
    for (const auto& column : columns_) {
        std::string name = turtle ? column : LocalName(column);
        if (turtle) {
            for (const auto& [prefix, iri] : prefixes_.Entries()) {
                std::size_t pos = iri.empty() ? std::string::npos : column.find(iri);
                if (pos != std::string::npos) {
                    name = prefix + ":" + column.substr(pos + iri.size());
                    break;
                }
            }
        }
        // Two predicates of one name (two vocabularies' "name"): the later
        // ones are told apart by a number, in the order the columns come.
        std::string unique = name;
        for (int n = 1; !used.insert(unique).second; ++n) unique = name + "_" + std::to_string(n);
        displayColumns_.push_back(std::move(unique));
    }
}

std::int64_t TRdfFileStruct::SkippedStatements() const {
    if (!loadAll_ && loader_) return loader_->SkippedStatements() - skippedBefore_;
    return skippedWhole_;
}

bool TRdfFileStruct::IsPartial() const {
    return !relationalCurrent_ && !loadAll_;
}

std::int64_t TRdfFileStruct::GetRecordCount() {
    if (IsPartial()) return loader_->EstimatedTotal();
    if (relationalCurrent_) return relational_->GetRecordCount();
    // A reader asks several times per item; the S-P-O view has a row per
    // statement of the table, which only a load changes.
    if (countedGeneration_ != table_->Generation()) {
        spoCount_ = table_->Count();
        countedGeneration_ = table_->Generation();
    }
    return spoCount_;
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
    while (Current().Eof() && !loadAll_ && loader_ && loader_->HasMore()) {
        Current().CloseQuery();
        loader_->LoadNextChunk();
        Current().OpenQuery();
    }
}

void TRdfFileStruct::MoveTo(std::int64_t n) {
    if (IsPartial() || (!loadAll_ && loader_)) {
        Current().CloseQuery();
        skippedBefore_ = loader_->SkippedStatements();
        loader_->Restart();
        Current().OpenQuery();
    } else {
        Current().First();
    }
    SkipExhaustedChunks();
    // A large file is judged once all its chunks were read: an S-P-O view
    // that is empty from its first row holds no statement at all.
    if (!loadAll_ && !relationalCurrent_ && Current().Eof()) ThrowNoStatement();
    for (std::int64_t i = 0; i < n && !Current().Eof(); ++i) Next();
}

bool TRdfFileStruct::HasMore() {
    SkipExhaustedChunks();
    return !Current().Eof();
}

void TRdfFileStruct::Next() {
    Current().Next();
    SkipExhaustedChunks();
}

void TRdfFileStruct::ReadCurrentRow(std::vector<std::string>& row) const {
    int fields = Current().FieldCount();
    row.resize(fields);  // assign reuses each string's buffer from the last row
    for (int i = 0; i < fields; ++i) row[i].assign(Current().FieldText(i));
}

bool TRdfFileStruct::FieldIsNull(int index) const {
    return Current().FieldIsNull(index);
}

std::string_view TRdfFileStruct::FieldText(int index) const {
    return Current().FieldText(index);
}

int TRdfFileStruct::FieldCount() const {
    return Current().FieldCount();
}

}  // namespace velmora
