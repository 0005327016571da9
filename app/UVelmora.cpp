#include "UVelmora.h"

#include <clocale>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "app/UAppSettings.h"
#include "log/UDebugHelper.h"
#include "log/ULog.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

std::vector<std::function<void()>>& Initializers() {
    static std::vector<std::function<void()>> list;
    return list;
}

std::unique_ptr<TVelmora>& OwnedSingleton() {
    static std::unique_ptr<TVelmora> app;
    return app;
}

}  // namespace

void TTessadine::CreateSessionObjectFactory() {
    auto& hooks = TAppHooks::Get();
    if (hooks.CreateSessionObjectFactory)
        SessionObjectFactory = hooks.CreateSessionObjectFactory(context_);
}

void TTessadine::RunGUI() {
    auto& hooks = TAppHooks::Get();
    if (!hooks.RunGUI) {
        std::cerr << AppName
                  << ": this build has no window; run it with arguments, e.g. "
                     "session=FILE.rif logfile=FILE.log (see README)"
                  << std::endl;
        ExitCode = 2;
        return;
    }
    ExitCode = hooks.RunGUI(*this);
}

TVelmora& TVelmora::Instance() {
    if (Exists()) {
        auto* app = dynamic_cast<TVelmora*>(&TApp::Instance());
        if (!app) throw std::runtime_error("TApp not create.");
        return *app;
    }
    auto app = std::make_unique<TVelmora>();
    if (!app->Construct()) throw std::runtime_error("TApp not create.");
    OwnedSingleton() = std::move(app);
    return *OwnedSingleton();
}

void TVelmora::Release() {
    if (OwnedSingleton()) OwnedSingleton()->Destroy();
    OwnedSingleton().reset();
}

void AddModuleInitializer(std::function<void()> initializer) {
    Initializers().push_back(std::move(initializer));
}

void InitializeModules() {
    TDebugHelper::Initialize();
    try {
        LoadAllSettings();
    } catch (const std::exception& e) {
        // Defaults stay in place; the folder error is reported where it is needed again.
        TLog::Global().Error(e.what());
        std::cerr << e.what() << std::endl;
    }
    for (auto& init : Initializers()) init();
    Initializers().clear();
}

namespace {

// Overwrites the value of a password argument in the process's own argument
// memory once it is copied, so that ps and /proc show "x"s for the rest of
// the run (as the mysql client does). Only the start of the run can show it.
void HideArgumentPasswords(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* eq = std::strchr(argv[i], '=');
        if (!eq) continue;
        std::string name = LowerText(std::string_view(argv[i], eq - argv[i]));
        if (name != "mysql_password" && name != "password") continue;
        for (char* c = eq + 1; *c; ++c) *c = 'x';
    }
}

}  // namespace

int VelmoraMain(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Numbers are parsed and printed with explicit separators; keep the C library neutral.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<std::string> args(argv + 1, argv + argc);
    HideArgumentPasswords(argc, argv);
    TApp::SetArguments(std::move(args), argc > 0 ? argv[0] : "velmora");
    InitializeModules();
    int code = 0;
    try {
        code = TVelmora::Instance().Run();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        code = 1;
    }
    TVelmora::Release();
    return code;
}

}  // namespace velmora
