/*
 * Checks the application layer: class lookup by qualified name, the singleton's life from Instance
 * to Run, settings read from and written to a config.ini under a temporary config home, and the
 * user store. The process-wide TAppHooks are replaced with lambdas that record what the
 * application passes to the database factory, the window run, the command-line run and the error
 * box. This lets each run be observed without a server or a window. Each test that touches the
 * singleton or the settings gets its own temporary folder. The fixture restores the hooks and
 * releases the singleton after each of its tests.
 */
#include "app/UApp.h"

#include <gtest/gtest.h>

#include "app/UAppSettings.h"
#include "app/UClassRegistry.h"
#include "app/UIniFile.h"
#include "app/UUserStore.h"
#include "app/UVelmora.h"
#include "log/UDebugHelper.h"
#include "log/ULog.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ScopedConfigHome;
using test::TempDir;

// Target factory reporting kind "Mysql" with a fixed server version; the test flips connected to
// make the DB info appear, and logon is the object whose address the application must hand back.
class FakeDBFactory : public TAppDBFactory {
public:
    std::string KindWord() const override { return "Mysql"; }
    bool IsConnected() const override { return connected; }
    std::string ServerVersion() const override { return "10.11.6-MariaDB"; }
    TObject* LogonOption() override { return &logon; }
    bool connected = false;
    TObject logon;
};

// Two unrelated TObject subclasses: one is registered under a name, the other is asked for to make
// a typed cast fail.
class TMysqlWriterLike : public TObject {};
class TOtherRole : public TObject {};

TEST(ClassRegistry, QualifiedNamesAndKindWords) {
    EXPECT_EQ(KindClassName("Mysql", "Writer"), "UMysqlWriter.TMysqlWriter");
    struct {
        const char* provider;
        const char* kind;
    } cases[] = {{"PostgreSQL", "Postgres"}, {"SQL Server", "MsSql"},
                 {"MySQL", "Mysql"},         {"my mysql provider", "Mysql"},
                 {"SQLite", "Sqlite"},       {"DBF", "DBF"},
                 {"Oracle", "Oracle"}};
    // Both "MySQL" and "my mysql provider" must give "Mysql", so the kind word is found inside a
    // longer provider name.
    for (const auto& c : cases) EXPECT_EQ(KindWordOfProvider(c.provider), c.kind) << c.provider;
}

TEST(ClassRegistry, UnknownNameFailsAndIsLogged) {
    // The log is cleared first so the search below can only find this lookup's error line.
    TDebugHelper::Initialize();
    TDebugHelper::ClearLog();
    std::string name = KindClassName("Mysql", "Reader");
    try {
        TClassRegistry::CreateByName(name);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UMysqlReader.TMysqlReader");
    }
    EXPECT_NE(
        TDebugHelper::GetLog().find("[error]\tCan not find class type: UMysqlReader.TMysqlReader"),
        std::string::npos);
}

TEST(ClassRegistry, TypedCreationChecksTheRealType) {
    TClassRegistry::Register<TMysqlWriterLike>("UTestWriter.TTestWriter");
    // CreateAs returns the object as the requested type; ClassName reports the C++ class name, not
    // the string it was registered under.
    auto obj = TClassRegistry::CreateAs<TMysqlWriterLike>("UTestWriter.TTestWriter");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->ClassName(), "TMysqlWriterLike");
    try {
        // Asking for a type the registered class is not must throw, naming both the requested type
        // and the real one.
        TClassRegistry::CreateAs<TOtherRole>("UTestWriter.TTestWriter");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Cast Error: TObject to TOtherRole, Real type: "
                     "TMysqlWriterLike");
    }
}

TEST(Application, AccessorsFailBeforeTheSingletonExists) {
    ASSERT_FALSE(TApp::Exists());
    // Runs fn and returns its error text, or "no error" when nothing is thrown, so each accessor's
    // message is compared directly.
    auto message = [](auto fn) {
        try {
            fn();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { TApp::Instance(); }), "TApp not create.");
    EXPECT_EQ(message([] { TConvertApp::Instance(); }), "TConvertApp not create.");
    EXPECT_EQ(message([] { TDBConvertApp::Instance(); }), "TDBConvertApp not create.");
}

TEST(Application, AppNameDropsFolderAndFirstExe) {
    EXPECT_EQ(TApp::AppNameFromPath("/usr/bin/velmora"), "velmora");
    EXPECT_EQ(TApp::AppNameFromPath("Velmora.exe"), "Velmora");
    // Only the first ".exe" is dropped, wherever it stands: "a.exe.b.exe" becomes "a.b.exe".
    EXPECT_EQ(TApp::AppNameFromPath("a.exe.b.exe"), "a.b.exe");
    // The match is case-sensitive, so ".EXE" stays.
    EXPECT_EQ(TApp::AppNameFromPath("Velmora.EXE"), "Velmora.EXE");
}

class ApplicationLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Hooks are process-wide; each test starts from empty ones and the saved ones come back
        // afterwards, so one test's lambdas never run in another.
        saved = TAppHooks::Get();
        TAppHooks::Get() = TAppHooks{};
    }
    void TearDown() override {
        // Releases the singleton in case a test left it alive, and resets the arguments so the
        // next Instance call does not see this test's.
        TVelmora::Release();
        TAppHooks::Get() = saved;
        TApp::SetArguments({}, "velmora");
    }
    TAppHooks saved;
};

TEST_F(ApplicationLifecycle, SingletonOwnsFactoriesAndTearsThemDown) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    int created = 0;
    FakeDBFactory* target = nullptr;
    // Counts factory creations and keeps the raw pointer so the run can check that the context
    // holds this same factory.
    TAppHooks::Get().CreateDBFactory = [&](const std::string& kind) {
        EXPECT_EQ(kind, "Mysql");
        ++created;
        auto f = std::make_unique<FakeDBFactory>();
        target = f.get();
        return std::unique_ptr<TAppDBFactory>(std::move(f));
    };
    std::vector<std::string> seen;
    TAppHooks::Get().RunCmdLine = [&](TDBConvertApp& app) {
        seen = TApp::Arguments();
        EXPECT_EQ(&TDBConvertApp::Instance(), &app);
        EXPECT_EQ(app.Context().TargetDBFactory, target);
        EXPECT_EQ(app.Context().SourceDBFactory, nullptr) << "the source is never a database";
        EXPECT_EQ(app.Context().ProgressStepCap, 1000);
        EXPECT_EQ(app.GetTargetLogonOption(), &target->logon);
        std::string info;
        // Info stays empty while the factory reports no connection; once connected is set it shows
        // kind and version.
        app.GetTargetDBInfo(info);
        EXPECT_EQ(info, "");
        target->connected = true;
        app.GetTargetDBInfo(info);
        EXPECT_EQ(info, "DB Type: Mysql\r\nVersion: 10.11.6-MariaDB");
        app.GetSystemInfo(info);
        EXPECT_NE(info.find("\r\nDest DB Version: 10.11.6-MariaDB"), std::string::npos);
        return 0;
    };
    TApp::SetArguments({"anything"}, "/opt/x/velmora");
    TVelmora& app = TVelmora::Instance();
    // Instance creates only once: the factory hook has run once and a second call returns the same
    // object.
    EXPECT_EQ(&TVelmora::Instance(), &app) << "a second call returns the same object";
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(app.IsCmdLineMode());
    EXPECT_EQ(app.AppName, "velmora");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(seen, std::vector<std::string>{"anything"});
    EXPECT_FALSE(TApp::Exists()) << "Run frees the singleton";
    EXPECT_EQ(app.Context().TargetDBFactory, nullptr);
    EXPECT_FALSE(app.GUIMode());
}

TEST_F(ApplicationLifecycle, WindowModeLendsItsContextAndOffersTheRunsErrorReport) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    const TAppContext* lent = nullptr;
    // Records the context the session factory receives, to check it is the application's own
    // object.
    TAppHooks::Get().CreateSessionObjectFactory = [&](const TAppContext& context) {
        lent = &context;
        return std::make_unique<TObject>();
    };
    std::vector<std::string> shown;
    TAppHooks::Get().ShowError = [&](const std::string& text) { shown.push_back(text); };
    bool offeredClean = true, offeredAfterError = false, offeredTwice = true;
    TAppHooks::Get().RunGUI = [&](TApp& app) {
        EXPECT_TRUE(app.GUIMode());
        EXPECT_EQ(lent, &app.Context()) << "the factory holds the application's own context";
        EXPECT_TRUE(lent->GUIMode);
        // With nothing logged, no report is offered. One error in the global log makes the next
        // call offer it and show "Convert Has Exception.". That call clears the error, so a third
        // call offers nothing.
        offeredClean = app.OfferRunErrorReport();
        TLog::Global().Error("a row could not be written");  // as a run on a worker logs it
        offeredAfterError = app.OfferRunErrorReport();
        offeredTwice = app.OfferRunErrorReport();
        return 0;
    };
    TApp::SetArguments({}, "velmora");
    EXPECT_EQ(TVelmora::Instance().Run(), 0);
    EXPECT_FALSE(offeredClean);
    EXPECT_TRUE(offeredAfterError);
    EXPECT_FALSE(offeredTwice) << "the report clears what it reported";
    EXPECT_EQ(shown, std::vector<std::string>{"Convert Has Exception."});
}

TEST_F(ApplicationLifecycle, ErrorOutOfCommandLineRunIsSwallowedAndFails) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    // An exception out of the command-line run must not escape Run, which returns 1 instead.
    TAppHooks::Get().RunCmdLine = [](TDBConvertApp&) -> int { throw std::runtime_error("bad"); };
    TApp::SetArguments({"x=1"}, "velmora");
    EXPECT_EQ(TVelmora::Instance().Run(), 1);
}

TEST_F(ApplicationLifecycle, SystemInfoWithoutConnectionHasThreeLines) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    // No factory hook is set, so nothing is connected and the info has no database line.
    TApp::SetArguments({"x"}, "velmora");
    std::string info;
    TVelmora::Instance().GetSystemInfo(info);
    std::size_t breaks = 0;
    // Counts "\r\n" pairs: two breaks mean three lines, with language and decimal separator after
    // the first.
    for (std::size_t p = info.find("\r\n"); p != std::string::npos; p = info.find("\r\n", p + 2))
        ++breaks;
    EXPECT_EQ(breaks, 2u) << info;
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos);
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos);
}

TEST(Settings, ReadBufferFallsBackToUnloadAndIsClampedAtUse) {
    struct Case {
        const char* config;
        int read;
        int effective;
    } cases[] = {
        {"[DBRead]\nReadBuffer=200\n", 200, 200},
        {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=300\n", 300, 300},
        {"[Unload]\nReadBuffer=120\n", 120, 120},
        {"", 50, 50},
        {"[DBRead]\nReadBuffer=0\n", 0, 50},
        {"[DBRead]\nReadBuffer=70000\n", 70000, 50},
        {"[DBRead]\nReadBuffer=lots\n", 50, 50},
    };
    // Unload's ReadBuffer wins over DBRead's when both are set (300 over 50); an absent or
    // non-numeric value reads as 50. 0 and 70000 are kept as written but EffectiveReadBuffer gives
    // 50, so the range check happens at use, not at load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        TempDir tmp;
        // A fresh config home per case, so one case's file cannot leak into the next.
        ScopedConfigHome home(tmp.Path().string());
        tmp.Write("Velmora/config.ini", c.config);
        TDBReadSettings::Load();
        EXPECT_EQ(TDBReadSettings::ReadBuffer, c.read);
        EXPECT_EQ(TDBReadSettings::EffectiveReadBuffer(), c.effective);
    }
}

TEST(Settings, ImportAndExportSettingsRoundTrip) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    // Any non-zero number reads as true, here 5.
    tmp.Write("Velmora/config.ini", "[DBExport]\nNotCreateEmptyExportFile=5\n");
    TDBExportSettings::Load();
    EXPECT_TRUE(TDBExportSettings::NotCreateEmptyExportFile);
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "");
    TDBImportSettings::DefaultFieldType = "varchar(100)";
    // Save writes DefaultFieldType into the same config.ini; clearing and reloading shows it came
    // back from the file, and the hand-written DBExport key must survive the save.
    TDBImportSettings::Save();
    TDBImportSettings::DefaultFieldType.clear();
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "varchar(100)");
    EXPECT_TRUE(TIniFile(SettingsFileName()).ValueExists("DBExport", "NotCreateEmptyExportFile"))
        << "saving one key keeps the others";
}

// Raising the server's global max_allowed_packet is asked for, never done by
// default (before, every logon that could did it).
TEST(Settings, RaiseServerMaxAllowedPacketIsOffUnlessAskedFor) {
    struct Case {
        const char* file;
        bool raise;
    } cases[] = {
        {"", false},
        {"[DBImport]\nDefaultFieldType=text\n", false},
        {"[DBImport]\nRaiseServerMaxAllowedPacket=0\n", false},
        {"[DBImport]\nRaiseServerMaxAllowedPacket=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir tmp;
        ScopedConfigHome home(tmp.Path().string());
        tmp.Write("Velmora/config.ini", c.file);
        // The flag starts opposite to the expected value, so a Load that left it alone fails the
        // case; only the value 1 gives true.
        TDBImportSettings::RaiseServerMaxAllowedPacket = !c.raise;
        TDBImportSettings::Load();
        EXPECT_EQ(TDBImportSettings::RaiseServerMaxAllowedPacket, c.raise);
    }
    // Resets the process-wide flag so later tests see it off.
    TDBImportSettings::RaiseServerMaxAllowedPacket = false;
}

TEST(Settings, NotShowLaunchAbsentIsCreatedEmptyAndReadsFalse) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    // Set true first, so Load must actively give false for the absent value.
    TAppSettings::NotShowLaunch = true;
    TAppSettings::Load();
    EXPECT_FALSE(TAppSettings::NotShowLaunch);
    TUserStore store = TUserStore::Default();
    // Load also creates the absent value, empty, in the user store.
    ASSERT_TRUE(store.ValueExists(TUserStore::kRootKey, "NotShowLaunch"));
    EXPECT_EQ(store.ReadString(TUserStore::kRootKey, "NotShowLaunch", "?"), "");
    TAppSettings::NotShowLaunch = true;
    TAppSettings::Save();
    store.Reload();
    // Save stores true as "-1"; loading that text back reads true.
    EXPECT_EQ(store.ReadString(TUserStore::kRootKey, "NotShowLaunch", ""), "-1");
    TAppSettings::NotShowLaunch = false;
    TAppSettings::Load();
    EXPECT_TRUE(TAppSettings::NotShowLaunch);
}

TEST(Settings, BooleanTextsOfTheStore) {
    struct {
        const char* text;
        bool value;
    } cases[] = {{"-1", true},     {"0", false}, {"7", true},     {"True", true},
                 {"false", false}, {"", false},  {"maybe", false}};
    // Non-zero numbers and "True" read as true; "0", "false", "" and "maybe" read false, with
    // false as the default.
    for (const auto& c : cases)
        EXPECT_EQ(TAppSettings::ParseBoolText(c.text, false), c.value) << c.text;
}

TEST(Settings, SettingsFolderThatCannotBeCreatedIsNamed) {
    TempDir tmp;
    tmp.Write("file", "x");
    // The config home is a plain file, so the Velmora folder under it cannot be created and
    // SettingsFileName must throw naming that folder.
    ScopedConfigHome home(tmp.File("file"));
    try {
        SettingsFileName();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create \"" + tmp.File("file") + "/Velmora/\"");
    }
}

TEST(UserStore, KeysValuesAndRecentLists) {
    TempDir tmp;
    TUserStore store(tmp.File("registry.ini"));
    const std::string recent = std::string(TUserStore::kRootKey) + "\\Recent";
    store.WriteString(recent + "\\Entry1", "Server", "db1");
    store.WriteInteger(recent + "\\Entry2", "Port", 3306);
    // Subkeys are listed by name; deleting the parent key removes them too.
    EXPECT_EQ(store.SubKeyNames(recent), (std::vector<std::string>{"Entry1", "Entry2"}));
    EXPECT_EQ(store.ReadInteger(recent + "\\Entry2", "Port", 0), 3306);
    store.DeleteKey(recent);
    EXPECT_TRUE(store.SubKeyNames(recent).empty());

    const std::string files = std::string(TUserStore::kRootKey) + "\\Files";
    // Each push puts the name first, drops an earlier copy and keeps at most 2: a, then b,a, then
    // c,b, then a,c.
    for (const char* f : {"a", "b", "c", "a"}) store.PushToList(files, f, 2);
    // A second store on the same file reads the list back, so PushToList has written it to the
    // file.
    TUserStore reread(tmp.File("registry.ini"));
    EXPECT_EQ(reread.ReadList(files), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace velmora
