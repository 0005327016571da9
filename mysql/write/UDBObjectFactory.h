#pragma once
// The objects of one database kind that live as long as the application: the
// logon (with its connection and tunnel) and the script runner on that
// connection. The application object owns one per database it talks to.

#include <memory>
#include <string>

#include "app/UApp.h"

namespace velmora {

class TDBLogon;
class TUniSqlExecutor;
class TMysqlConnection;
class TUniDBWriter;
class TDBDictionary;

class TDBObjectFactory : public TAppDBFactory {
public:
    // kindWord: "Mysql".
    explicit TDBObjectFactory(const std::string& kindWord);
    ~TDBObjectFactory() override;

    virtual std::string GetDBType() const { return kindWord_; }
    virtual TDBLogon& GetLogon() { return *logon_; }
    virtual TUniSqlExecutor& GetSqlExecutor() { return *sqlExecutor_; }

    TMysqlConnection& GetConnection();
    // The dictionary of this connection, made on first use.
    TDBDictionary& GetDictionary();

    // What the application object asks of it.
    std::string KindWord() const override { return kindWord_; }
    bool IsConnected() const override;
    std::string ServerVersion() const override;
    TObject* LogonOption() override;

private:
    std::string kindWord_;
    std::unique_ptr<TDBLogon> logon_;
    std::unique_ptr<TUniSqlExecutor> sqlExecutor_;
    std::unique_ptr<TDBDictionary> dictionary_;
};

// Creates the per-run objects of one connection: writers (the registered
// "Writer" of its kind) and date-format parsers.
class TDBConvertObjectFactory : public TAppConvertFactory {
public:
    void SetDBFactory(TAppDBFactory* factory) override;
    TDBObjectFactory* DBFactory() const { return factory_; }
    // A new writer of the connection's kind, given the connection.
    std::unique_ptr<TUniDBWriter> CreateWriter() const;

private:
    TDBObjectFactory* factory_ = nullptr;  // not owned
};

}  // namespace velmora
