#include "automation/UCreateTableArgument.h"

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

namespace velmora {

namespace {

constexpr int kExitCreated = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;
const char* const kKind = "Mysql";

// The logon values of the command line; false when none names a server or a
// database (the same rule as session runs).
bool LogonValues(const TCmdParams& params, TCmdValues& values) {
    bool named = false;
    for (const auto& [name, value] : params.Items()) {
        std::string lower = LowerText(name);
        if (Contains(lower, "server") || Contains(lower, "database")) named = true;
        values.emplace_back(name, value);
    }
    return named;
}

std::string LfText(const std::string& text) {
    return ReplaceAll(text, "\r\n", "\n");
}

}  // namespace

int RunCreateTable(const TCmdParams& params, std::ostream& out, std::ostream& err) {
    const std::string file = params.Value("create_table");
    if (file.empty()) {
        err << "velmora: create_table needs a file: create_table=FILE\n";
        return kExitBadArguments;
    }
    const std::string table = params.Value("table");
    if (table.empty()) {
        err << "velmora: create_table needs the name of the table to create: table=NAME\n";
        return kExitBadArguments;
    }
    std::string mode = params.Value("mode");
    if (mode.empty()) mode = TRdfFileStruct::kModeSPO;
    if (mode != TRdfFileStruct::kModeSPO && mode != TRdfFileStruct::kModeRelational) {
        err << "velmora: mode must be S-P-O or Relational, not \"" << mode << "\"\n";
        return kExitBadArguments;
    }
    TCmdValues logonValues;
    if (!LogonValues(params, logonValues)) {
        err << "velmora: create_table needs the logon arguments mysql_server, mysql_port, "
               "mysql_username, mysql_password and mysql_database\n";
        return kExitBadArguments;
    }
    // The name is taken as typed, never silently changed: one the server would
    // refuse or read differently is refused here, with the dialog's message.
    if (std::string problem = CreateTableCreator(kKind)->CheckTableName(table); !problem.empty()) {
        err << "velmora: table=" << table << ": " << problem << "\n";
        return kExitBadArguments;
    }

    TRdfSourceOptions source;
    try {
        source.SetFileName(file);
        source.SetDataViewMode(mode);
        source.SetClassType(params.Value("class"));
        source.Prepare();
    } catch (const std::exception& e) {
        err << "velmora: " << file << ": " << e.what() << "\n";
        return kExitFailed;
    }

    TDBLogon logon(kKind);
    try {
        logon.LogonByCmd(logonValues);
    } catch (const std::exception& e) {
        err << "velmora: " << e.what() << "\n";
        return kExitFailed;
    }

    TCreateTableForm::TOkResult result;
    try {
        auto dictionary =
            TClassRegistry::CreateAs<TDBDictionary>(KindClassName(kKind, "DBDictionary"));
        dictionary->SetConnection(&logon.Connection());
        TDestTableCreator creator(logon.Connection(), dictionary.get(), kKind);
        creator.DefaultFieldType = TDBImportSettings::DefaultFieldType;
        // The command line answers the dialog: the typed table name, then OK.
        creator.ShowDialog = [&](TCreateTableForm& form) {
            form.TableName = table;
            result = form.Ok();
        };
        creator.CreateTable(source, source.DefaultTableName);
    } catch (const std::exception& e) {
        logon.Logoff();
        err << "velmora: create_table: " << e.what() << "\n";
        return kExitFailed;
    }
    logon.Logoff();

    if (result.Problem) {
        err << "velmora: " << file << ": " << result.Problem.Message << "\n";
        return kExitFailed;
    }
    if (!result.Created) {
        err << "velmora: " << result.Message << "\n" << LfText(result.Error) << "\n";
        return kExitFailed;
    }
    out << LfText(result.Sql);
    for (const auto& error : result.IndexErrors)
        err << "velmora: an index was not created: " << LfText(error) << "\n";
    out.flush();
    return kExitCreated;
}

}  // namespace velmora
