/*
 * Handles the script and crontab commands: it checks, in order, for make_script, schedule and
 * unschedule, and otherwise lists the entries. make_script reads the logon from the arguments,
 * fills in the batch options with absolute paths and validates them before the script is written.
 * schedule and unschedule key the crontab entry by the script's absolute path. Any exception
 * becomes exit 1 with its message.
 */
#include "UScheduleCommand.h"

#include <filesystem>
#include <ostream>

#include "automation/UBatchFileCreator.h"
#include "automation/UCmdParams.h"
#include "mysql/connect/UDBLogonOption.h"
#include "mysql/connect/UMysqlConnection.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace fs = std::filesystem;

// These four keys decide the dispatch, so the listing at the end of RunScheduleCommand is reached
// only through "schedules".
bool IsScheduleCommand(const TCmdParams& params) {
    return params.Has("make_script") || params.Has("schedule") || params.Has("unschedule") ||
           params.Has("schedules");
}

int RunScheduleCommand(const TCmdParams& params, std::ostream& out, std::ostream& err) {
    try {
        if (params.Has("make_script")) {
            std::string session = params.Value("make_script");
            if (session.empty() || !fs::exists(session)) {
                err << "velmora: make_script needs an existing session file: " << session << "\n";
                return 2;
            }
            TMysqlDBLogonOption logon;
            // The logon loader takes the arguments as a TCmdValues copy.
            TCmdValues values(params.Items().begin(), params.Items().end());
            logon.LoadFromCmdLine(values);
            // 3306 is the MySQL default port.
            if (logon.Port.empty()) logon.Port = "3306";
            // The password goes into the session only when asked for; else
            // the script's runs take it from the option file or the
            // environment (VELMORA_MYSQL_PASSWORD).
            logon.SavePassword = BooleanText(params.Value("save_password"));
            TLogonBatchFileCreator creator;
            creator.SetLogonOptions(nullptr, &logon);
            // Absolute paths keep the script and its log independent of the folder the script is
            // later run from.
            TLogonBatchOptions options = creator.OptionsFor(fs::absolute(session).string());
            if (!params.Value("script").empty())
                options.BatchFile = fs::absolute(params.Value("script")).string();
            if (!params.Value("logfile").empty())
                options.LogFile = fs::absolute(params.Value("logfile")).string();
            // ExpandHome runs before absolute so that "~/my.cnf" is not read as a folder named
            // "~".
            if (std::string defaults = params.Value("mysql_defaults_file"); !defaults.empty())
                options.DefaultsFile = fs::absolute(ExpandHome(defaults)).string();
            // Nothing is written until the options validate, and a rejected option is an argument
            // error (2).
            if (!options.Validate()) {
                err << "velmora: " << options.ErrorText << "\n";
                return 2;
            }
            options.CreateBatchFile();
            // The script's path is printed so a caller can pass it to schedule=.
            out << options.BatchFile << "\n";
            return 0;
        }
        if (params.Has("schedule")) {
            std::string script = params.Value("schedule");
            if (script.empty() || !fs::exists(script)) {
                err << "velmora: schedule needs an existing script: " << script << "\n";
                return 2;
            }
            // The absolute path is the key that unschedule later looks up.
            TCronSchedule::Add(params.Value("cron"), fs::absolute(script).string());
            return 0;
        }
        if (params.Has("unschedule")) {
            std::string script = params.Value("unschedule");
            // The path is made absolute without checking that it exists, so the entry of a deleted
            // script can still be removed; finding no entry gives exit 1.
            bool removed = TCronSchedule::Remove(fs::absolute(script).string());
            if (!removed) err << "velmora: no schedule for " << script << "\n";
            return removed ? 0 : 1;
        }
        for (const auto& entry : TCronSchedule::List())
            out << entry.Schedule << "  " << entry.Script << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "velmora: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace velmora
