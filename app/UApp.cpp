/*
 * Implements the application singleton chain. SetArguments stores the arguments and program path
 * in function-local statics before any TApp exists, because the constructor derives AppName from
 * that path. Construct makes the object the only singleton, then builds the session object
 * factory, the database and convert factories, and the optional batch file creator and session
 * manager through TAppHooks. It copies non-owning pointers to these into context_. Run chooses
 * headless mode when there are arguments; otherwise it attaches file and memory log appenders for
 * the window run and detaches them afterwards. TConvertApp::Run calls Destroy once the run
 * returns, which frees the factories and clears the singleton handle.
 */
#include "UApp.h"

#include <sys/utsname.h>

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "app/UAppSettings.h"
#include "log/ULog.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {

// Kept in a function-local static created on first use, so SetArguments can fill it before any
// application object is constructed.
std::vector<std::string>& ProcessArguments() {
    static std::vector<std::string> args;
    return args;
}

std::string& ProgramPath() {
    static std::string path;
    return path;
}

// Returns the value of the PRETTY_NAME line in /etc/os-release. It returns "Linux" when the file
// cannot be read or has no such line.
std::string OsReleaseName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        // rfind starting at position 0 only matches at the start, so this is a prefix test.
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        // 12 is the length of "PRETTY_NAME=", so v is everything after the equals sign.
        std::string v = line.substr(12);
        // One pair of enclosing double quotes is removed only when both ends carry one; e.g.
        // PRETTY_NAME="X Y" gives X Y. A lone quote character is kept.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }
    return "Linux";
}

}  // namespace

TAppHooks& TAppHooks::Get() {
    static TAppHooks hooks;
    return hooks;
}

TApp* TApp::singleton_ = nullptr;

// AppName is empty unless SetArguments ran before construction.
TApp::TApp() {
    AppName = AppNameFromPath(ProgramPath());
}

// Detaches the appenders from the global log before the unique_ptr members delete them, so the log
// never holds freed pointers. The handle is cleared only if it still points at this object.
TApp::~TApp() {
    if (FileAppender) TLog::Global().RemoveAppender(FileAppender.get());
    if (WindowMemoryLog) TLog::Global().RemoveAppender(WindowMemoryLog.get());
    if (singleton_ == this) singleton_ = nullptr;
}

// Only the first caller becomes the singleton; a later one gets false and the handle is left as it
// was.
bool TApp::BecomeSingleton() {
    if (singleton_ != nullptr) return false;
    singleton_ = this;
    return true;
}

void TApp::ShowError(const std::string& message) {
    if (TAppHooks::Get().ShowError)
        TAppHooks::Get().ShowError(message);
    else
        std::cerr << message << std::endl;
}

void TApp::SetArguments(std::vector<std::string> args, std::string programPath) {
    ProcessArguments() = std::move(args);
    ProgramPath() = std::move(programPath);
}

const std::vector<std::string>& TApp::Arguments() {
    return ProcessArguments();
}

std::string TApp::AppNameFromPath(const std::string& programPath) {
    // find_last_of gives npos when there is no slash, and npos + 1 wraps to 0, so the whole text
    // is kept. E.g. /opt/bin/tool.exe gives tool.
    std::string name = programPath.substr(programPath.find_last_of('/') + 1);
    // Only the first ".exe" is removed, so a.exe.exe gives a.exe.
    std::size_t exe = name.find(".exe");
    if (exe != std::string::npos) name.erase(exe, 4);
    return name;
}

// Any argument selects headless mode, whatever its content.
bool TApp::IsCmdLineMode() const {
    return !ProcessArguments().empty();
}

TApp& TApp::Instance() {
    if (!singleton_) throw std::runtime_error("TApp not create.");
    return *singleton_;
}

bool TApp::Exists() {
    return singleton_ != nullptr;
}

void TApp::GetSystemInfo(std::string& info) const {
    struct utsname u {};
    std::string os = OsReleaseName();
    // The uname details are appended only when the call succeeds. The 64-bit or 32-bit label comes
    // from this build's pointer size, not from the kernel.
    if (uname(&u) == 0) {
        os += std::string(", ") + u.sysname + " " + u.release + " (build " + u.version + ", " +
              (sizeof(void*) == 8 ? "64-bit" : "32-bit") + ", " + u.machine + ")";
    }
    // info is overwritten, not appended to.
    info = os + "\r\nSystem Language: " + SystemLanguageName() +
           "\r\nSystem Decimal Separator: " + LocaleDecimalSeparator();
}

// The error is logged first so the file appender, present only in window mode, keeps it. Clearing
// the memory log afterwards means OfferRunErrorReport does not report an error already shown here.
void TApp::HandleException(const std::string& message) {
    TLog::Global().Error(message);
    if (GUIMode()) ShowError(message);
    if (WindowMemoryLog) WindowMemoryLog->Clear();
}

bool TApp::OfferRunErrorReport() {
    // A line in the memory log means an Error-level message was logged since the last clear.
    if (!WindowMemoryLog || WindowMemoryLog->Lines().empty()) return false;
    ShowError("Convert Has Exception.");
    WindowMemoryLog->Clear();
    return true;
}

int TApp::Run() {
    TLog::Global().Debug("Start " + AppName);
    // Settings are applied before the mode is chosen, so both modes see the same context values.
    InitSettings();
    if (IsCmdLineMode()) {
        // An escaping exception is logged only at debug level. An exit code of 0 becomes 1 so the
        // failure is not reported as success, while a non-zero code already set is kept.
        try {
            RunCmdLine();
        } catch (const std::exception& e) {
            // Nothing escapes a headless run; the processor reports to its own log.
            TLog::Global().Debug(e.what());
            if (ExitCode == 0) ExitCode = 1;
        }
        // The bool returned by RunCmdLine is ignored; ExitCode carries the result.
        return ExitCode;
    }
    // Set before the appenders are added, so HandleException shows errors in the window only in
    // this mode.
    context_.GUIMode = true;
    FileAppender = std::make_unique<TFileLogAppender>(ExceptionLogPath(AppName), TLogLevel::Error);
    TLog::Global().AddAppender(FileAppender.get());
    WindowMemoryLog = std::make_unique<TMemoryLogAppender>(1024, TLogLevel::Error);
    TLog::Global().AddAppender(WindowMemoryLog.get());
    RunGUI();
    // The appenders are removed before being reset, so the global log never sees them freed. The
    // destructor then finds both pointers null and does nothing.
    TLog::Global().RemoveAppender(FileAppender.get());
    TLog::Global().RemoveAppender(WindowMemoryLog.get());
    FileAppender.reset();
    WindowMemoryLog.reset();
    return ExitCode;
}

// SkipEmptySource copies the setting's current value, so LoadAllSettings must run before Run for
// the stored value to count.
void TDataApp::InitSettings() {
    context_.ProgressStepCap = 1000;
    context_.SkipEmptySource = TDBExportSettings::NotCreateEmptyExportFile;
}

TConvertApp::~TConvertApp() = default;

TConvertApp& TConvertApp::Instance() {
    // dynamic_cast yields null both when there is no singleton and when the singleton is of
    // another class.
    auto* app = dynamic_cast<TConvertApp*>(singleton_);
    if (!app) throw std::runtime_error("TConvertApp not create.");
    return *app;
}

bool TConvertApp::Construct() {
    // Becoming the singleton first lets a second instance fail without creating anything.
    if (!BecomeSingleton()) return false;
    try {
        // Order matters: logon options come from the database factories that CreateObjects makes.
        // The session manager is given the batch file creator, which is null when that hook is
        // empty.
        CreateSessionObjectFactory();
        CreateObjects();
        context_.UseStandardDateTimeFormat = UseStandardDateTimeFormat();
        auto& hooks = TAppHooks::Get();
        if (hooks.CreateBatchFileCreator) {
            BatchFileCreator = hooks.CreateBatchFileCreator();
            BatchFileCreator->SetLogonOptions(GetSourceLogonOption(), GetTargetLogonOption());
        }
        if (hooks.CreateSessionManager) {
            SessionManager = hooks.CreateSessionManager();
            SessionManager->SetBatchFileCreator(BatchFileCreator.get());
        }
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
        Destroy();
        return false;
    }
}

void TConvertApp::Destroy() {
    // The session object factory goes first because it was handed the context, whose factory
    // pointers FreeObjects then clears.
    SessionObjectFactory.reset();
    FreeObjects();
    SessionManager.reset();
    BatchFileCreator.reset();
    if (singleton_ == this) singleton_ = nullptr;
}

int TConvertApp::Run() {
    // Destroy runs after the base run returns, in either mode.
    int code = TDataApp::Run();
    Destroy();
    return code;
}

TDBConvertApp& TDBConvertApp::Instance() {
    auto* app = dynamic_cast<TDBConvertApp*>(singleton_);
    if (!app) throw std::runtime_error("TDBConvertApp not create.");
    return *app;
}

bool TDBConvertApp::RunCmdLine() {
    auto& hooks = TAppHooks::Get();
    // Without a processor hook the exit code is 2, which differs from the 1 that Run uses for an
    // escaped exception.
    if (!hooks.RunCmdLine) {
        std::cerr << AppName << ": this build has no command-line processor" << std::endl;
        ExitCode = 2;
        return false;
    }
    ExitCode = hooks.RunCmdLine(*this);
    return ExitCode == 0;
}

// Both kinds are set first because a factory is created per kind. An empty kind or a missing hook
// leaves that factory null.
void TDBConvertApp::CreateObjects() {
    InitSourceDBType();
    InitTargetDBType();
    auto& hooks = TAppHooks::Get();
    if (!SourceDBType.empty() && hooks.CreateDBFactory)
        SourceDBFactory = hooks.CreateDBFactory(SourceDBType);
    // When the databases are the same, the target pointer aliases the source factory and
    // ownedTarget_ stays empty. Otherwise the target is owned through ownedTarget_.
    if (IsSameDB()) {
        TargetDBFactory = SourceDBFactory.get();
    } else if (!TargetDBType.empty() && hooks.CreateDBFactory) {
        ownedTarget_ = hooks.CreateDBFactory(TargetDBType);
        TargetDBFactory = ownedTarget_.get();
    }
    // Each side gets its own convert factory, even when both sides share one database factory.
    if (hooks.CreateConvertFactory) {
        SourceConvertFactory = hooks.CreateConvertFactory();
        SourceConvertFactory->SetDBFactory(SourceDBFactory.get());
        TargetConvertFactory = hooks.CreateConvertFactory();
        TargetConvertFactory->SetDBFactory(TargetDBFactory);
    }
    context_.SourceDBFactory = SourceDBFactory.get();
    context_.TargetDBFactory = TargetDBFactory;
    context_.SourceConvertFactory = SourceConvertFactory.get();
    context_.TargetConvertFactory = TargetConvertFactory.get();
}

void TDBConvertApp::FreeObjects() {
    // Context pointers are cleared first, then the convert factories that borrowed the database
    // factories, then the target. The source factory goes last because the target may alias it.
    context_.SourceDBFactory = nullptr;
    context_.TargetDBFactory = nullptr;
    context_.SourceConvertFactory = nullptr;
    context_.TargetConvertFactory = nullptr;
    SourceConvertFactory.reset();
    TargetConvertFactory.reset();
    TargetDBFactory = nullptr;
    ownedTarget_.reset();
    SourceDBFactory.reset();
}

TObject* TDBConvertApp::GetSourceLogonOption() {
    return SourceDBFactory ? SourceDBFactory->LogonOption() : nullptr;
}

TObject* TDBConvertApp::GetTargetLogonOption() {
    return TargetDBFactory ? TargetDBFactory->LogonOption() : nullptr;
}

void TDBConvertApp::GetSystemInfo(std::string& info) const {
    TApp::GetSystemInfo(info);
    // A version line is added only for a factory that exists and is connected.
    if (SourceDBFactory && SourceDBFactory->IsConnected())
        info += "\r\nSource DB Version: " + SourceDBFactory->ServerVersion();
    if (TargetDBFactory && TargetDBFactory->IsConnected())
        info += "\r\nDest DB Version: " + TargetDBFactory->ServerVersion();
}

namespace {
void DBInfo(const TAppDBFactory* factory, std::string& info) {
    // Cleared first, so a null or disconnected factory leaves info empty.
    info.clear();
    if (factory && factory->IsConnected())
        info = "DB Type: " + factory->KindWord() + "\r\nVersion: " + factory->ServerVersion();
}
}  // namespace

void TDBConvertApp::GetSourceDBInfo(std::string& info) const {
    DBInfo(SourceDBFactory.get(), info);
}

void TDBConvertApp::GetTargetDBInfo(std::string& info) const {
    DBInfo(TargetDBFactory, info);
}

}  // namespace velmora
