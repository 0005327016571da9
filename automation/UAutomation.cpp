#include "UAutomation.h"

#include <unistd.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

#include "app/UApp.h"
#include "app/UAppSettings.h"
#include "app/UVelmora.h"
#include "automation/UBatchFileCreator.h"
#include "automation/UCmdParams.h"
#include "automation/UCommandLineHelp.h"
#include "automation/UConvertSessionObjectFactory.h"
#include "automation/UCreateTableArgument.h"
#include "automation/UDBConvertCmdLineProcessor.h"
#include "automation/UPreviewCommand.h"
#include "automation/UProfileCommand.h"
#include "automation/UScheduleCommand.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UMysqlClasses.h"
#include "text/UFdOutput.h"

namespace velmora {

namespace {

// Runs a command that writes its result to standard output, and gives its exit
// code (nullopt: it was no such command). An output that cannot take the
// result (no space, an I/O error) fails the command, said on standard error;
// a reader that went away (`velmora preview=... | head -1`) has what it
// wanted: the command ends quietly with its own exit code.
std::optional<int> WithStandardOutput(
    const std::function<std::optional<int>(std::ostream&)>& command) {
    TFdOutput output(STDOUT_FILENO);
    std::optional<int> code = command(output.Stream());
    if (!code || output.Flush() || output.PipeClosed()) return code;
    std::cerr << "velmora: the output could not be written to standard output: "
              << std::strerror(output.Error()) << std::endl;
    return *code == 0 ? 1 : *code;
}

}  // namespace

void InstallCmdLineHooks() {
    AddModuleInitializer(RegisterMysqlClasses);
    auto& hooks = TAppHooks::Get();
    hooks.CreateConvertFactory = [] {
        return std::unique_ptr<TAppConvertFactory>(std::make_unique<TDBConvertObjectFactory>());
    };
    hooks.CreateSessionObjectFactory = [](const TAppContext& context) {
        auto factory = std::make_unique<TTessadineSessionObjectFactory>();
        factory->SetContext(&context);
        return std::unique_ptr<TObject>(std::move(factory));
    };
    hooks.CreateDBFactory = [](const std::string& kindWord) {
        auto factory = std::make_unique<TDBObjectFactory>(kindWord);
        if (auto* option = dynamic_cast<TMysqlDBLogonOption*>(&factory->GetLogon().LogonOption()))
            option->RaiseGlobalMaxAllowedPacket = TDBImportSettings::RaiseServerMaxAllowedPacket;
        return std::unique_ptr<TAppDBFactory>(std::move(factory));
    };
    hooks.CreateBatchFileCreator = [] {
        return std::unique_ptr<TAppBatchFileCreator>(std::make_unique<TLogonBatchFileCreator>());
    };
    hooks.RunCmdLine = [](TDBConvertApp& app) -> int {
        const auto& args = TApp::Arguments();
        TCmdParams params(args);
        // Commands of our own, beside the session runs of the command line.
        std::optional<int> answered =
            WithStandardOutput([&](std::ostream& out) -> std::optional<int> {
                if (auto help = AnswerHelpWords(args, out, std::cerr)) return *help;
                if (params.Has("preview")) return RunPreview(params, out, std::cerr);
                if (params.Has("profile")) return RunProfile(params, out, std::cerr);
                if (IsScheduleCommand(params)) return RunScheduleCommand(params, out, std::cerr);
                if (params.Has("create_table")) return RunCreateTable(params, out, std::cerr);
                if (args.size() == 1 && args[0] == "info") {
                    std::string info;
                    app.GetSystemInfo(info);
                    out << info << "\r\n";
                    return 0;
                }
                return std::nullopt;
            });
        if (answered) return *answered;
        auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(app.SessionObjectFactory.get());
        auto* target = dynamic_cast<TDBObjectFactory*>(app.TargetDBFactory);
        TDBConvertCmdLineProcessor processor(factory, target ? &target->GetLogon() : nullptr);
        return processor.Execute(args);
    };
}

}  // namespace velmora
