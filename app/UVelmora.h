#pragma once
// The RDF-to-MySQL application and the process entry point.

#include <functional>
#include <memory>

#include "app/UApp.h"

namespace velmora {

// The RDF-to-database application: the source is never a database.
class TTessadine : public TDBConvertApp {
public:
    void CreateSessionObjectFactory() override;
    void RunGUI() override;
    void InitSourceDBType() override { SourceDBType.clear(); }
    // A new options dialog; the window layer provides it.
    virtual std::unique_ptr<TObject> CreateOptionsDialog() { return nullptr; }
};

class TVelmora final : public TTessadine {
public:
    // The singleton, constructing a TVelmora on first call. Throws when
    // construction failed (the failure has been shown already).
    static TVelmora& Instance();
    // Frees the singleton built by Instance (after Run has torn it down).
    static void Release();
};

// Start-up work before any application code: loggers and the diagnostic memory
// log, settings, registrations. Registrars added by other layers run here, once.
void InitializeModules();
void AddModuleInitializer(std::function<void()> initializer);

// The whole process: initialise, construct, run, tear down. Returns the exit code.
int VelmoraMain(int argc, char** argv);

}  // namespace velmora
