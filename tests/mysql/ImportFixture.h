/*
 * Runs import sessions against a live server and reads back what landed in the tables. SetUp takes
 * the server from the environment, creates the velmora_import database and calls Logon, which
 * wires the run's factory into the application context the session factory lends to sessions.
 * Admin is a second, lazily opened connection that tests use to create tables and query results,
 * apart from the run's own connection. Run writes a session file into the temp folder, executes it
 * with a per-row callback and returns the outcome together with the log text.
 */
#pragma once
// Whole imports through the engine into a real MariaDB: session files loaded
// by the application's session factory, run by the session executor, written
// by the MySQL writer. The fixture of the import and fault tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "TestServer.h"
#include "app/UAppContext.h"
#include "automation/UConvertSessionObjectFactory.h"
#include "engine/report/ULogConvertOutputer.h"
#include "engine/run/UConvertSessionExecutor.h"
#include "engine/session/UConvertSession.h"
#include "log/ULog.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/write/UDBObjectFactory.h"
#include "mysql/write/UMysqlClasses.h"
#include "rdf/views/URdfFileStructCache.h"
#include "support/TempDir.h"

namespace velmora::test {

// Ends in a slash, so a file name appends directly: kFormats + "people.ttl".
const std::string kFormats = std::string(VELMORA_TEST_DATA) + "/mysql/formats/";

struct RunResult {
    // What Execute returned; result and log are filled in whether or not the run executed.
    bool executed = false;
    TConvertRunResult result;
    std::string log;
};

class Import : public ::testing::Test {
protected:
    // The server the test imports into (see TestServer::FromEnvironment).
    virtual const char* ServerPrefix() const { return "VELMORA_TEST_MYSQL"; }

    void SetUp() override {
        server = test::TestServer::FromEnvironment(ServerPrefix());
        // GTEST_SKIP returns from SetUp and skips the test body, so nothing below touches a
        // missing server.
        if (!server.ok) GTEST_SKIP() << "no test server: run through scripts/test.sh";
        RegisterMysqlClasses();
        Admin().Execute("create database if not exists velmora_import character set utf8mb4");
        Logon();
        sessionFactory = std::make_unique<TTessadineSessionObjectFactory>();
        sessionFactory->SetContext(&context);
    }

    void TearDown() override { TRdfFileStructCache::Clear(); }

    void Logon() {
        // Each call builds a new factory and logon and repoints convertFactory and context at it,
        // so sessions run after a second Logon use the new connection.
        dbFactory = std::make_unique<TDBObjectFactory>("Mysql");
        dbFactory->GetLogon().LogonByCmd({{"mysql_server", server.host},
                                          {"mysql_port", std::to_string(server.port)},
                                          {"mysql_username", server.user},
                                          {"mysql_password", server.password},
                                          {"mysql_database", "velmora_import"},
                                          {"mysql_unicode", "true"}});
        convertFactory.SetDBFactory(dbFactory.get());
        context.TargetDBFactory = dbFactory.get();
        context.TargetConvertFactory = &convertFactory;
    }

    TMysqlConnection& Admin() {
        // Logs on without a database, so every statement names velmora_import explicitly.
        if (!admin) {
            admin = std::make_unique<TDBLogon>();
            admin->LogonByCmd({{"mysql_server", server.host},
                               {"mysql_port", std::to_string(server.port)},
                               {"mysql_username", server.user},
                               {"mysql_password", server.password},
                               {"mysql_unicode", "true"}});
        }
        return admin->Connection();
    }

    // Drops first, so each call leaves an empty table even when a loop reuses the name.
    void Table(const std::string& name, const std::string& columns) {
        Admin().Execute("drop table if exists velmora_import." + name);
        Admin().Execute("create table velmora_import." + name + " (" + columns +
                        ") engine=InnoDB default charset=utf8mb4");
    }

    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        auto result = Admin().Query(sql);
        while (result->Next()) {
            std::string row;
            // Fields are joined with "|" and NULL is written as "NULL", so a row (1, NULL) becomes
            // "1|NULL".
            for (int i = 0; i < result->FieldCount(); ++i) {
                if (i) row += "|";
                row += result->IsNull(i) ? "NULL" : std::string(result->Text(i));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Calls its function after every row the run moved (and after its final
    // flush), on the run's thread.
    class EveryRow : public TRunObserver {
    public:
        explicit EveryRow(std::function<void()> f) : f_(std::move(f)) {}
        // Ignores the status and just calls f_.
        void ItemProgress(const TConvertStatus&) override { f_(); }

    private:
        std::function<void()> f_;
    };

    // Writes the session (the [Load] keys given) and runs it; `afterRow` is
    // called after every row; `observer` (may be null) hears the run too.
    RunResult Run(const std::string& keys, const std::string& name = "s.rif",
                  std::function<void()> afterRow = {}, TRunObserver* observer = nullptr) {
        // Every call with the same name overwrites the same session file, and run.log is likewise
        // shared across runs.
        std::string path = tmp.Write(name, "[Load]\n" + keys);
        RunResult run;
        auto session = sessionFactory->NewSession(path);
        TLogConvertOutputer outputer(tmp.File("run.log"));
        TConvertSessionExecutor executor;
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);
        // A default-constructed afterRow is empty, and calling an empty std::function throws, so a
        // no-op takes its place.
        EveryRow rows(afterRow ? afterRow : [] {});
        executor.Subscribe(rows);
        if (observer) executor.Subscribe(*observer);
        run.executed = executor.Execute();
        run.result = executor.Result();
        // Read only after Execute returns, once the outputer has written the whole run.
        run.log = ReadBytes(tmp.File("run.log"));
        return run;
    }

    static std::string OneFile(const std::string& file, const std::string& more) {
        // OneFile("a.nt", "X=1\n") gives the four RdfToTable keys, with SourceFile=a.nt, followed
        // by "X=1\n".
        return "ConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" + file + "\n" +
               more;
    }

    test::TestServer server;
    TempDir tmp;
    // Declared after tmp, so tmp exists before its path is handed to home.
    ScopedConfigHome home{tmp.Path().string()};
    std::unique_ptr<TDBLogon> admin;
    std::unique_ptr<TDBObjectFactory> dbFactory;
    TDBConvertObjectFactory convertFactory;
    TAppContext context;  // what the application lends its sessions
    std::unique_ptr<TTessadineSessionObjectFactory> sessionFactory;
};

}  // namespace velmora::test
