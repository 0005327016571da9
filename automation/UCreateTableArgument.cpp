/*
 * Runs create_table= from the command line: ReadRequest checks the file, table name, mode and
 * logon arguments, and then RunCreateTable prepares the RDF source, logs on, and drives
 * TDestTableCreator. The creator's dialog hook is answered in code with the typed table name and
 * OK, and the form's result is kept. That result is reported by ReportCreated only after logoff.
 * Exit 2 means bad arguments or a missing class, exit 1 means any later failure, and exit 0 means
 * the table was created.
 */
#include "automation/UCreateTableArgument.h"

#include <optional>
#include <ostream>
#include <string>

#include "app/UAppSettings.h"
#include "app/UClassRegistry.h"
#include "automation/UCmdParams.h"
#include "engine/values/UConvertUtil.h"
#include "engine/values/UValueText.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/create_table/UCreateTableForm.h"
#include "mysql/create_table/UDestTableCreator.h"
#include "mysql/create_table/UTableCreator.h"
#include "mysql/read/UDBDictionary.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "rdf/views/URdfFileStruct.h"
#include "rdf/views/URdfReader.h"

namespace velmora {

namespace {

constexpr int kExitCreated = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;
const char* const kKind = "Mysql";

// The logon values of the command line; false when none names a server or a
// database (the same rule as session runs).
bool LogonValues(const TCmdParams& params, TCmdValues& values) {
    // Every parameter is copied into values, not just the logon ones; a single name containing
    // "server" or "database", in any case, is enough to count as a command-line logon.
    bool named = false;
    for (const auto& [name, value] : params.Items()) {
        std::string lower = LowerText(name);
        if (Contains(lower, "server") || Contains(lower, "database")) named = true;
        values.emplace_back(name, value);
    }
    return named;
}

// Turns CRLF line ends into LF, so "a\r\nb" becomes "a\nb" on the streams.
std::string LfText(const std::string& text) {
    return ReplaceAll(text, "\r\n", "\n");
}

}  // namespace

namespace {

// What create_table= asks for.
struct TCreateTableRequest {
    std::string File;
    std::string Table;
    std::string Mode;
    TCmdValues Logon;
};

// The request, or none when an argument is missing or wrong (said on err).
std::optional<TCreateTableRequest> ReadRequest(const TCmdParams& params, std::ostream& err) {
    TCreateTableRequest request{
        params.Value("create_table"), params.Value("table"), params.Value("mode"), {}};
    if (request.File.empty()) {
        err << "velmora: create_table needs a file: create_table=FILE\n";
        return std::nullopt;
    }
    if (request.Table.empty()) {
        err << "velmora: create_table needs the name of the table to create: table=NAME\n";
        return std::nullopt;
    }
    // No mode= means the S-P-O view; ModeNamed maps a spelling to the canonical mode name, or to
    // empty for an unknown one, and the canonical name replaces the typed one.
    if (request.Mode.empty()) request.Mode = TRdfFileStruct::kModeSPO;
    std::string mode = TRdfFileStruct::ModeNamed(request.Mode);
    if (mode.empty()) {
        err << "velmora: mode must be S-P-O or Relational, not \"" << request.Mode << "\"\n";
        return std::nullopt;
    }
    request.Mode = mode;
    // Without a server or database argument nothing could be logged on to, so this is refused as a
    // bad argument (exit 2) rather than failing later at logon.
    if (!LogonValues(params, request.Logon)) {
        err << "velmora: create_table needs the logon arguments mysql_server, mysql_port, "
               "mysql_username, mysql_password and mysql_database\n";
        return std::nullopt;
    }
    // The name is taken as typed, never silently changed: one the server would
    // refuse or read differently is refused here, with the dialog's message.
    if (std::string problem = CreateTableCreator(kKind)->CheckTableName(request.Table);
        !problem.empty()) {
        err << "velmora: table=" << request.Table << ": " << problem << "\n";
        return std::nullopt;
    }
    return request;
}

// The statement made on out, or why there is none on err; the exit code.
int ReportCreated(const TCreateTableForm::TOkResult& result, const std::string& file,
                  std::ostream& out, std::ostream& err) {
    // A problem with the file is reported first; the server's message and error text are shown
    // only when there was no such problem and the table was not created.
    if (result.Problem) {
        err << "velmora: " << file << ": " << result.Problem.Message << "\n";
        return kExitFailed;
    }
    if (!result.Created) {
        err << "velmora: " << result.Message << "\n" << LfText(result.Error) << "\n";
        return kExitFailed;
    }
    // Index errors go to err but do not change the exit code: the table exists, so the run still
    // counts as created.
    out << LfText(result.Sql);
    for (const auto& error : result.IndexErrors)
        err << "velmora: an index was not created: " << LfText(error) << "\n";
    out.flush();
    return kExitCreated;
}

}  // namespace

int RunCreateTable(const TCmdParams& params, std::ostream& out, std::ostream& err) {
    std::optional<TCreateTableRequest> request = ReadRequest(params, err);
    // Every failure in ReadRequest has already been written to err, so only the exit code remains
    // to be set.
    if (!request) return kExitBadArguments;
    const std::string& file = request->File;

    TRdfSourceOptions source;
    try {
        source.SetFileName(file);
        source.SetDataViewMode(request->Mode);
        source.SetClassType(params.Value("class"));
        source.Prepare();
    } catch (const TMissingClassError& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return kExitBadArguments;
    } catch (const std::exception& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return kExitFailed;
    }

    TDBLogon logon(kKind);
    try {
        logon.LogonByCmd(request->Logon);
    } catch (const std::exception& e) {
        err << "velmora: " << e.what() << "\n";
        return kExitFailed;
    }

    TCreateTableForm::TOkResult result;
    try {
        // The dictionary class is looked up in the registry by a name built from the database kind
        // and "DBDictionary".
        auto dictionary =
            TClassRegistry::CreateAs<TDBDictionary>(KindClassName(kKind, "DBDictionary"));
        dictionary->SetConnection(&logon.Connection());
        TDestTableCreator creator(logon.Connection(), dictionary.get(), kKind);
        creator.DefaultFieldType = TDBImportSettings::DefaultFieldType;
        // The command line answers the dialog: the typed table name, then OK.
        creator.ShowDialog = [&](TCreateTableForm& form) {
            form.TableName = request->Table;
            result = form.Ok();
        };
        // The default table name passed here is overwritten by the hook above, which sets the form
        // to the typed table name before OK.
        creator.CreateTable(source, source.DefaultTableName);
    } catch (const std::exception& e) {
        // Logoff happens on both paths before anything is reported, so the connection is closed
        // even when the creator throws.
        logon.Logoff();
        err << "velmora: create_table: " << e.what() << "\n";
        return kExitFailed;
    }
    logon.Logoff();
    return ReportCreated(result, file, out, err);
}

}  // namespace velmora
