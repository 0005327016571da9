#pragma once
// The application object: a process-wide singleton that owns the long-lived
// factories, chooses the run mode from the arguments and tears everything down.
//
// Class chain: TApp -> TDataApp -> TConvertApp -> TDBConvertApp -> TTessadine
// -> TVelmora (UVelmora.h). Classes from higher layers (database factories, the
// session object factory, the command-line processor, the window) are reached
// through the small interfaces and creation hooks below, which those layers fill
// in before the singleton is constructed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UAppContext.h"
#include "app/UClassRegistry.h"

namespace velmora {

class TMemoryLogAppender;
class TFileLogAppender;
class TDBConvertApp;
class TApp;

// What the application needs of a database object factory (connection, logon,
// dictionary, script runner of one database kind).
class TAppDBFactory : public TObject {
public:
    virtual std::string KindWord() const = 0;
    virtual bool IsConnected() const = 0;
    virtual std::string ServerVersion() const = 0;
    virtual TObject* LogonOption() = 0;  // not owned by the caller
};

// Creates readers, writers and date-format parsers for one connection.
class TAppConvertFactory : public TObject {
public:
    virtual void SetDBFactory(TAppDBFactory* factory) = 0;  // not owned; may be null
};

class TAppBatchFileCreator : public TObject {
public:
    virtual void SetLogonOptions(TObject* sourceLogon, TObject* targetLogon) = 0;
};

class TAppSessionManager : public TObject {
public:
    virtual void SetBatchFileCreator(TAppBatchFileCreator* creator) = 0;
};

// Filled in by the layers above app/ (main.cpp wires them); an empty hook means
// the feature is absent from this build.
struct TAppHooks {
    // The factory is handed the application's context, which outlives it.
    std::function<std::unique_ptr<TObject>(const TAppContext& context)> CreateSessionObjectFactory;
    std::function<std::unique_ptr<TAppDBFactory>(const std::string& kindWord)> CreateDBFactory;
    std::function<std::unique_ptr<TAppConvertFactory>()> CreateConvertFactory;
    std::function<std::unique_ptr<TAppBatchFileCreator>()> CreateBatchFileCreator;
    std::function<std::unique_ptr<TAppSessionManager>()> CreateSessionManager;
    // Headless run; returns the process exit code.
    std::function<int(TDBConvertApp& app)> RunCmdLine;
    // Window run until the main window closes; returns the exit code.
    std::function<int(TApp& app)> RunGUI;
    // The error report window; standard error when empty.
    std::function<void(const std::string& message)> ShowError;

    static TAppHooks& Get();
};

class TApp : public TObject {
public:
    TApp();
    ~TApp() override;
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // True when the process has one or more command-line arguments.
    virtual bool IsCmdLineMode() const;
    // Process-wide defaults.
    virtual void InitSettings() {}
    // The whole life of the process after construction; returns the exit code.
    virtual int Run();
    // Headless execution; false in TApp.
    virtual bool RunCmdLine() { return false; }
    // Window-mode execution.
    virtual void RunGUI() = 0;
    // Lines describing the machine, joined by CR LF.
    virtual void GetSystemInfo(std::string& info) const;

    // The singleton; throws "TApp not create." when none exists.
    static TApp& Instance();
    static bool Exists();

    // The command line, without the program name; set before construction.
    static void SetArguments(std::vector<std::string> args, std::string programPath);
    static const std::vector<std::string>& Arguments();

    // Executable file name without folder, first ".exe" removed (case-sensitive).
    static std::string AppNameFromPath(const std::string& programPath);

    // Logs on "Global" at error level, shows the error report when in window
    // mode, then clears the window-mode memory log.
    void HandleException(const std::string& message);
    // For the window thread once a run's result has arrived: when an error was
    // logged since the last report (the window-mode memory log holds a line),
    // shows "Convert Has Exception." in the error report and clears that log.
    // Returns whether it did.
    bool OfferRunErrorReport();

    // What the parts of a session are lent (see UAppContext.h).
    const TAppContext& Context() const { return context_; }
    bool GUIMode() const { return context_.GUIMode; }

    std::unique_ptr<TFileLogAppender> FileAppender;       // "exception.log", window mode only
    std::unique_ptr<TMemoryLogAppender> WindowMemoryLog;  // error threshold, 1024 characters
    std::string AppName;
    int ExitCode = 0;  // set by the headless run

protected:
    // Sets the singleton handle (construction step 3); false when one exists.
    bool BecomeSingleton();
    // The error report: the ShowError hook, else standard error.
    static void ShowError(const std::string& message);

    static TApp* singleton_;
    TAppContext context_;
};

class TDataApp : public TApp {
public:
    void InitSettings() override;
};

class TConvertApp : public TDataApp {
public:
    ~TConvertApp() override;
    int Run() override;

    virtual void CreateObjects() = 0;
    virtual void FreeObjects() = 0;
    virtual void CreateSessionObjectFactory() = 0;
    virtual bool UseStandardDateTimeFormat() const { return false; }
    virtual TObject* GetSourceLogonOption() { return nullptr; }
    virtual TObject* GetTargetLogonOption() { return nullptr; }

    // Throws "TConvertApp not create." when there is no TConvertApp singleton.
    static TConvertApp& Instance();

    // Construction steps 4 to 7; a failure is shown once and leaves the
    // singleton unset. Returns false then.
    bool Construct();
    // Frees what Construct created, in order, and clears the singleton handle.
    void Destroy();

    std::unique_ptr<TObject> SessionObjectFactory;
    std::unique_ptr<TAppSessionManager> SessionManager;
    std::unique_ptr<TAppBatchFileCreator> BatchFileCreator;
};

class TDBConvertApp : public TConvertApp {
public:
    bool RunCmdLine() override;
    void GetSystemInfo(std::string& info) const override;
    void CreateObjects() override;
    void FreeObjects() override;
    TObject* GetSourceLogonOption() override;
    TObject* GetTargetLogonOption() override;

    virtual void InitSourceDBType() { SourceDBType = "Mysql"; }
    virtual void InitTargetDBType() { TargetDBType = "Mysql"; }
    virtual bool IsSameDB() const { return false; }

    // Throws "TDBConvertApp not create." when there is no TDBConvertApp singleton.
    static TDBConvertApp& Instance();

    // "DB Type: <kind>\r\nVersion: <server version>" when connected, else empty.
    void GetSourceDBInfo(std::string& info) const;
    void GetTargetDBInfo(std::string& info) const;

    std::string SourceDBType;
    std::string TargetDBType;
    std::unique_ptr<TAppDBFactory> SourceDBFactory;
    TAppDBFactory* TargetDBFactory = nullptr;  // owned through ownedTarget_ unless shared
    std::unique_ptr<TAppConvertFactory> SourceConvertFactory;
    std::unique_ptr<TAppConvertFactory> TargetConvertFactory;

private:
    std::unique_ptr<TAppDBFactory> ownedTarget_;
};

}  // namespace velmora
