#pragma once
// Logon settings: what to connect to, how, and where they are kept (the recent
// logon list in the per-user store, a session file's "TargetDB" section, the
// command line). Stored passwords always go through the password cipher; a
// password is never written to a log.

#include <map>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"

namespace velmora {

class TMysqlConnection;
class TSSHConnection;

class TSSHConnectionOption {
public:
    std::string SSHHost;
    int SSHPort = 22;
    std::string SSHUserName;
    bool SSHSavePassword = false;
    std::string SSHPassword;            // plain, in memory only
    bool SSHPasswordEncrypted = false;  // as read from storage
};

// name=value pairs of the command line (names compare without regard to case).
using TCmdValues = std::vector<std::pair<std::string, std::string>>;

class TLogonOption : public TObject {
public:
    virtual std::string GetRegistryKey() const = 0;
    // True when every required value is there; else ErrorMessage names the first missing one.
    virtual bool Validate() = 0;
    virtual void LoadFromRegistry(const std::string& entryName);
    virtual void SaveToRegistry(const std::string& entryName) const;
    virtual void LoadFromIni(const std::string& fileName, const std::string& section);
    virtual void SaveToIni(const std::string& fileName, const std::string& section) const;
    virtual std::string GetKind() const = 0;
    virtual void LoadFromCmdLine(const TCmdValues& values) = 0;
    virtual std::string GetCmdLineParams() const = 0;
    virtual std::string GetDescription() const { return ""; }

    // base key + "\" + the escaped entry name.
    std::string GetEntryKey(const std::string& entryName) const;
    // Unescaped names of the saved entries, "LastTime" excepted.
    std::vector<std::string> GetRecentEntries() const;
    std::string ReadLastEntry(const std::string& mode = "") const;
    void WriteLastEntry(const std::string& entryName, const std::string& mode = "") const;

    // "\" -> "//" for writing; "//" and the older "_$slash$_" -> "\" for reading.
    static std::string EscapeEntryName(const std::string& name);
    static std::string UnescapeEntryName(const std::string& name);

    std::string Password;
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    std::string ErrorMessage;
    std::string UseUnicode;  // boolean text handed to the connection unchanged
};

class TDBLogonOption : public TLogonOption {
public:
    std::string GetRegistryKey() const override;
    std::string GetKind() const override { return GetDBType(); }
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) const override;
    // "DBType: %s, UseSSH: %s, UseUnicode: %s".
    std::string GetDescription() const override;

    virtual void ReadFromConnection(const TMysqlConnection& connection) = 0;
    virtual void ApplyToConnection(TMysqlConnection& connection) const = 0;
    virtual std::string GetDBType() const = 0;
    virtual void ReadFrom(const TMysqlConnection& connection, const TSSHConnection& tunnel);
    virtual void ApplyTo(TMysqlConnection& connection, TSSHConnection& tunnel) const;
    virtual void Prepare(TMysqlConnection& connection) {}
    virtual void AfterConnect(TMysqlConnection& connection) {}
    virtual std::string GetConnectionTitle(const TMysqlConnection& connection) const;
    // Takes what the logon still lacks from the command-line values' other
    // sources (does nothing in the base).
    virtual void TakeMissingFrom(const TCmdValues& values) {}

    bool UseSSH = false;
    TSSHConnectionOption SSH;
    std::string Username;
};

class TMysqlDBLogonOption : public TDBLogonOption {
public:
    static constexpr long long kWantedMaxAllowedPacket = 524288000;

    bool Validate() override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) const override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) const override;
    // The mysql_* values (or their short names), then TakeMissingFrom.
    void LoadFromCmdLine(const TCmdValues& values) override;
    // A headless run need not show its password on the command line: values
    // not given are taken from the MySQL option file named by
    // "mysql_defaults_file" (section [client]: user, password, host, port,
    // database; a leading "~/" is the home folder), then the password from the
    // environment variable VELMORA_MYSQL_PASSWORD. Throws when the named file
    // cannot be read.
    void TakeMissingFrom(const TCmdValues& values) override;
    // Every setting as ` name="value"`, the password included: for the user
    // who asks to see the command line, never for files or logs.
    std::string GetCmdLineParams() const override;
    void ReadFromConnection(const TMysqlConnection& connection) override;
    void ApplyToConnection(TMysqlConnection& connection) const override;
    std::string GetDBType() const override { return "Mysql"; }
    void ReadFrom(const TMysqlConnection& connection, const TSSHConnection& tunnel) override;
    std::string GetConnectionTitle(const TMysqlConnection& connection) const override;
    // Only with RaiseGlobalMaxAllowedPacket: raises the server's global
    // max_allowed_packet to kWantedMaxAllowedPacket when it is smaller and
    // the user may, then reconnects so that the session takes it.
    void AfterConnect(TMysqlConnection& connection) override;

    // Off: a logon changes no setting of the server (the writers size their
    // statements to the session's max_allowed_packet instead). On for those
    // who ask for it (the "RaiseServerMaxAllowedPacket" setting).
    bool RaiseGlobalMaxAllowedPacket = false;
    std::string Server;
    std::string Database;
    std::string Port;  // decimal text
};

}  // namespace velmora
