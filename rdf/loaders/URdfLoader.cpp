/*
 * Holds the parts every format loader shares: a per-thread stack of progress hooks, appending rows
 * with a progress report every kRows of them, warnings with a cap on how many are logged, and
 * prefix expansion. AddTriple strips angle brackets, appends the row and then counts it for the
 * hook. SkipStatement counts a skipped statement and reports it through Warn, which writes each
 * listed warning to both the global and the command-line log.
 */
#include "rdf/loaders/URdfLoader.h"

#include <fmt/format.h>

#include "log/ULog.h"
#include "rdf/triples/URdfUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// Innermost hook installed on this thread; hooks on other threads never see this thread's loads.
thread_local TLoadProgressHook* currentHook = nullptr;

}  // namespace

// Hooks nest like a stack: each one saves the hook it hides and puts it back when destroyed, so
// hooks must be destroyed in reverse order of creation.
TLoadProgressHook::TLoadProgressHook(TTold told) : told_(std::move(told)), outer_(currentHook) {
    currentHook = this;
}

TLoadProgressHook::~TLoadProgressHook() {
    currentHook = outer_;
}

// Only the innermost hook is asked; if its function is empty, the outer hooks are not tried.
void TLoadProgressHook::Tell(std::int64_t count, const char* what) {
    if (currentHook && currentHook->told_) currentHook->told_(count, what);
}

void TRdfLoader::AddTriple(std::string_view subject, std::string_view predicate,
                           std::string_view object, std::string_view graphName,
                           std::string_view objectDatatype, std::string_view predicateIri) {
    table_->Append(StripAngleBrackets(subject), StripAngleBrackets(predicate),
                   StripAngleBrackets(object), StripAngleBrackets(graphName),
                   StripAngleBrackets(objectDatatype), StripAngleBrackets(predicateIri));
    // With kRows at 65536, the hook is told at 65536, 131072 and so on; the count covers all rows
    // this loader has stored, across chunks.
    if (++progressRows_ % TLoadProgressHook::kRows == 0)
        TLoadProgressHook::Tell(progressRows_, "statements");
}

namespace {

// A file of garbage would otherwise put a line in the log for every statement.
constexpr int kWarningsListed = 100;

}  // namespace

// Every warning is counted. Numbers 1 to 100 are logged with file and line, number 101 logs a
// single notice that the list is cut, and later ones are only counted.
void TRdfLoader::Warn(std::int64_t line, std::string_view what) {
    ++warnings_;
    if (warnings_ > kWarningsListed) {
        if (warnings_ == kWarningsListed + 1) {
            std::string text = fmt::format("{}: more warnings; only the first {} are listed",
                                           fileName_, kWarningsListed);
            TLog::Global().Log(TLogLevel::Warn, text);
            TLog::CmdLine().Log(TLogLevel::Warn, text);
        }
        return;
    }
    std::string text = fmt::format("{}, line {}: {}", fileName_, line, LogExcerpt(what, 1000));
    TLog::Global().Log(TLogLevel::Warn, text);
    TLog::CmdLine().Log(TLogLevel::Warn, text);
}

void TRdfLoader::SkipStatement(std::int64_t line, std::string_view what) {
    ++skippedStatements_;
    Warn(line, fmt::format("{}; the statement was skipped", LogExcerpt(what)));
}

// Replaces only the first occurrence of the first matching "name:", in the order Entries gives;
// without a prefix list the term comes back unchanged.
std::string TRdfLoader::ExpandPrefix(std::string_view term) const {
    if (!prefixes_) return std::string(term);
    for (const auto& [name, iri] : prefixes_->Entries()) {
        std::string key = name + ":";
        std::size_t pos = term.find(key);
        if (pos == std::string_view::npos) continue;
        std::string out;
        out.reserve(term.size() + iri.size());
        out.append(term.substr(0, pos));
        out.append(iri);
        out.append(term.substr(pos + key.size()));
        return out;
    }
    return std::string(term);
}

}  // namespace velmora
