/*
 * Describes a conversion session in plain words. RunSummary writes the sections "From", "To" and
 * "Run", each line made by Line as an indented "label: value". The source and destination are
 * found by dynamic_cast on the session's option objects, and a kind that no cast matches simply
 * adds no lines. SessionCaption condenses the same options into a short "source into destination"
 * phrase.
 */
#include "automation/URunSummary.h"

#include <fmt/format.h>

#include <filesystem>

#include "engine/session/UConvertRowsSelectOptions.h"
#include "engine/session/UConvertSession.h"
#include "engine/session/UDestSetOptions.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/write/UTableDestOptions.h"
#include "rdf/files/UFileReader.h"
#include "rdf/sources/UFolderChoiceOptions.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/sources/USourceSets.h"
#include "rdf/triples/URdfUtil.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {

// Any kind not listed returns a phrase that still reads well inside the parentheses of the File
// line.
const char* SyntaxName(const std::string& kind) {
    if (kind == "turtle") return "Turtle";
    if (kind == "n3") return "N3";
    if (kind == "ntriples") return "N-Triples";
    if (kind == "nquads") return "N-Quads";
    if (kind == "xml") return "RDF/XML";
    if (kind == "jsonld") return "JSON-LD";
    return "an unsupported syntax";
}

// The label and its colon are padded to 16 characters: "  File:           books.ttl".
void Line(std::string& text, const char* label, const std::string& value) {
    text += fmt::format("  {:<16}{}\n", std::string(label) + ":", value);
}

void DescribeFile(std::string& text, const TRdfSourceOptions& rdf) {
    const std::string& file = rdf.SourceFile();
    if (!rdf.SourceUrl.empty()) Line(text, "URL", rdf.SourceUrl);
    std::error_code error;
    // The error_code overload means a missing path adds no size and throws nothing.
    std::string size =
        std::filesystem::is_regular_file(file, error) ? ", " + FileSizeText(file) : std::string();
    // A downloaded source shows its URL above, and the local copy is labelled "Saved as".
    Line(text, rdf.SourceUrl.empty() ? "File" : "Saved as",
         file + " (" + SyntaxName(RdfKindOfFile(file)) + size + ")");
}

void DescribeView(std::string& text, const TRdfSourceOptions& rdf) {
    // Any mode other than "Relational" is described as S-P-O.
    if (rdf.DataViewMode != "Relational") {
        Line(text, "View", "S-P-O, one row per statement");
        return;
    }
    Line(text, "View",
         "Relational, one row per subject" + (rdf.ClassType().empty()
                                                  ? std::string(" (every subject)")
                                                  : " of the class " + rdf.ClassType()));
    // The default policy comes first, then each per-column override, e.g. "first; title: all".
    std::string several = MultiValuesWord(rdf.MultiValues);
    for (const auto& [column, policy] : rdf.MultiValueColumns)
        several += std::string("; ") + column + ": " + MultiValuesWord(policy);
    Line(text, "Several values", several);
}

void DescribeSource(std::string& text, const TConvertSession& session) {
    text += "From\n";
    const TRdfSourceOptions* rdf = nullptr;
    // With one source, the file is described only when it is RDF; with a folder source, the view
    // still comes from the shared RDF options.
    if (auto* one = dynamic_cast<T1ItemSourceSetOptions*>(session.SourceSetOptions)) {
        rdf = dynamic_cast<const TRdfSourceOptions*>(&one->Source());
        if (rdf) DescribeFile(text, *rdf);
    } else if (auto* many = dynamic_cast<TNItemSourceSetOptions*>(session.SourceSetOptions)) {
        rdf = dynamic_cast<const TRdfSourceOptions*>(&many->Source());
        if (auto* folder = dynamic_cast<TFolderChoiceOptions*>(&many->Choice()))
            Line(text, "Folder",
                 fmt::format("{}, files {}{} ({} now)", folder->DataFolder(), folder->Filter,
                             folder->Recursive ? " in subfolders too" : "", folder->FileCount()));
    }
    if (rdf) DescribeView(text, *rdf);
    const TConvertRowsSelectOptions* rows = session.RowsSelectOptions;
    // LoadRows 0 means every row, and SkipRows counts the rows passed over, so SkipRows 10 with
    // LoadRows 50 reads "50 from row 11".
    if (rows && rows->IsPart())
        Line(text, "Rows",
             fmt::format("{} from row {}",
                         rows->LoadRows ? std::to_string(rows->LoadRows) : std::string("every row"),
                         rows->SkipRows + 1));
    else
        Line(text, "Rows", "all");
}

std::string Mapping(const TTableDestOptions& table, const TConvertSession& session) {
    const TFileSourceOptions* source = nullptr;
    if (auto* one = dynamic_cast<T1ItemSourceSetOptions*>(session.SourceSetOptions))
        source = &one->Source();
    else if (auto* many = dynamic_cast<TNItemSourceSetOptions*>(session.SourceSetOptions))
        source = &many->Source();
    // Without mapped columns or named fields, the columns load by position.
    if (!source || !source->MapColumns || table.Fields.Empty()) return "every column, by position";
    std::string pairs;
    const auto& names = source->SelectedNames;
    // Fields are paired by index; a field with no selected name shows its 1-based position: names
    // {a} and fields {x, y} give "2 columns: a -> x, column 2 -> y".
    for (int i = 0; i < table.Fields.Count(); ++i) {
        std::string from = i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)]
                                                              : "column " + std::to_string(i + 1);
        pairs += (pairs.empty() ? "" : ", ") + from + " -> " + table.Fields[i];
    }
    return fmt::format("{} column{}: {}", table.Fields.Count(),
                       table.Fields.Count() == 1 ? "" : "s", pairs);
}

void DescribeDestination(std::string& text, const TConvertSession& session,
                         const TMysqlConnection* connection) {
    text += "To\n";
    auto* set = session.DestSetOptions;
    // Only a table destination gets lines past the server line.
    auto* table = set ? dynamic_cast<TTableDestOptions*>(set->GetCurrentDestOptions()) : nullptr;
    if (connection)
        Line(text, "Server",
             fmt::format("{}@{}:{}", connection->Username, connection->Server, connection->Port));
    if (!table) return;
    if (table->IsSqlFileOutput()) {
        Line(text, "SQL file", table->TableOptions.SaveToSqlFile);
    } else {
        const std::string& schema = table->SchemaOptions.DestSchema;
        const std::string& name = table->TableOptions.DestTable;
        Line(text, "Table",
             name.empty() ? std::string("none chosen yet")
                          : (schema.empty() ? "" : schema + ".") + name);
    }
    // The key is named only for the two load types that match rows on it.
    std::string load = table->TableOptions.LoadType;
    if (load == "Update" || load == "Upsert")
        load += " on the key " + table->TableOptions.UpdateKey;
    Line(text, "Load", load);
    Line(text, "Columns", Mapping(*table, session));
}

}  // namespace

// A session saved to a file is known by that file.
std::string SessionCaption(const TConvertSession& session) {
    if (!session.FileName.empty()) return session.FileName;
    std::string from = "a source not chosen yet";
    if (auto* one = dynamic_cast<T1ItemSourceSetOptions*>(session.SourceSetOptions)) {
        const TFileSourceOptions& source = one->Source();
        // A URL is preferred to the file, and of a file only its name is shown, without the
        // folder.
        if (!source.SourceUrl.empty())
            from = source.SourceUrl;
        else if (!source.SourceFile().empty())
            from = std::filesystem::path(source.SourceFile()).filename().string();
    } else if (auto* many = dynamic_cast<TNItemSourceSetOptions*>(session.SourceSetOptions)) {
        if (auto* folder = dynamic_cast<TFolderChoiceOptions*>(&many->Choice()))
            from = fmt::format("the files {} of {}", folder->Filter, folder->DataFolder());
    }
    std::string to = "a table not chosen yet";
    auto* set = session.DestSetOptions;
    if (auto* table =
            set ? dynamic_cast<TTableDestOptions*>(set->GetCurrentDestOptions()) : nullptr) {
        const std::string& schema = table->SchemaOptions.DestSchema;
        const std::string& name = table->TableOptions.DestTable;
        if (table->IsSqlFileOutput())
            to = "the SQL file " + table->TableOptions.SaveToSqlFile;
        else if (!name.empty())
            to = (schema.empty() ? "" : schema + ".") + name;
    }
    return from + " into " + to;
}

std::string RunSummary(const TConvertSession& session, const TMysqlConnection* connection) {
    std::string text;
    DescribeSource(text, session);
    DescribeDestination(text, session, connection);
    text += "Run\n";
    std::string source;
    if (auto* one = dynamic_cast<T1ItemSourceSetOptions*>(session.SourceSetOptions))
        source = one->Source().SourceFile();
    // Only a single source has one known rejected-row file; a folder source gets a file per input.
    Line(text, "Rejected rows",
         source.empty() ? std::string("beside each file, as <file>_bad.txt")
                        : TFileReader::BadFileNameOf(source));
    return text;
}

}  // namespace velmora
