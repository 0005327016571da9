#include "UAutomation.h"

#include <iostream>

#include "app/UApp.h"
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
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UMysqlClasses.h"

namespace velmora {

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
        return std::unique_ptr<TAppDBFactory>(std::make_unique<TDBObjectFactory>(kindWord));
    };
    hooks.CreateBatchFileCreator = [] {
        return std::unique_ptr<TAppBatchFileCreator>(std::make_unique<TLogonBatchFileCreator>());
    };
    hooks.RunCmdLine = [](TDBConvertApp& app) -> int {
        const auto& args = TApp::Arguments();
        if (auto answered = AnswerHelpWords(args, std::cout, std::cerr)) return *answered;
        TCmdParams params(args);
        // Commands of our own, beside the session runs of the command line.
        if (params.Has("preview")) return RunPreview(params, std::cout, std::cerr);
        if (params.Has("profile")) return RunProfile(params, std::cout, std::cerr);
        if (IsScheduleCommand(params)) return RunScheduleCommand(params, std::cout, std::cerr);
        if (params.Has("create_table")) return RunCreateTable(params, std::cout, std::cerr);
        if (args.size() == 1 && args[0] == "info") {
            std::string info;
            app.GetSystemInfo(info);
            std::cout << info << "\r\n";
            return 0;
        }
        auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(app.SessionObjectFactory.get());
        auto* target = dynamic_cast<TDBObjectFactory*>(app.TargetDBFactory);
        TDBConvertCmdLineProcessor processor(factory, target ? &target->GetLogon() : nullptr);
        return processor.Execute(args);
    };
}

}  // namespace velmora
