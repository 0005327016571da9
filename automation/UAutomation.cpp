#include "UAutomation.h"

#include <iostream>

#include "app/UApp.h"
#include "automation/UCmdParams.h"
#include "automation/UPreviewCommand.h"

namespace velmora {

void InstallCmdLineHooks() {
    // Until the session processor exists, the command line answers "info" with
    // the system description and refuses everything else clearly.
    TAppHooks::Get().RunCmdLine = [](TDBConvertApp& app) -> int {
        const auto& args = TApp::Arguments();
        TCmdParams params(args);
        if (params.Has("preview")) return RunPreview(params, std::cout, std::cerr);
        if (args.size() == 1 && args[0] == "info") {
            std::string info;
            app.GetSystemInfo(info);
            std::cout << info << "\r\n";
            return 0;
        }
        std::cerr << app.AppName << ": unknown arguments; sessions cannot run in this build yet"
                  << std::endl;
        return 2;
    };
}

}  // namespace velmora
