/*
 * Stores and moves logon settings across three layers. TLogonOption keeps the password fields,
 * TDBLogonOption adds the SSH and Unicode settings, and TMysqlDBLogonOption adds server, port,
 * user and database. Each Load or Save override calls its base first and then handles its own
 * keys, so one store entry or ini section holds every layer's values. ApplyTo copies settings into
 * a live connection and tunnel, and ReadFrom copies them back. For command-line logons,
 * TakeMissingFrom fills the gaps from a MySQL option file and an environment variable.
 */
#include "mysql/connect/UDBLogonOption.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <strings.h>

#include <fmt/format.h>

#include "app/UIniFile.h"
#include "app/UUserStore.h"
#include "log/ULog.h"
#include "mysql/connect/UCryptUtil.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/connect/USSHConnection.h"
#include "text/UFileUtil.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// Resumes the search after the inserted text, so the replacement is never rescanned. For example,
// "a\b" with "\" to "//" gives "a//b" in one pass.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// Matches the name without regard to case, and the first matching pair wins. Its value is trimmed
// of spaces and tabs, so "  x\t" gives "x". found tells a name given with an empty value apart
// from an absent one.
std::string CmdValue(const TCmdValues& values, const std::string& name, bool& found) {
    for (const auto& [n, v] : values) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            found = true;
            std::size_t b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
            return b == std::string::npos ? "" : v.substr(b, e - b + 1);
        }
    }
    found = false;
    return "";
}

// The prefixed name first, the short one second; "" when neither is given.
std::string FirstOf(const TCmdValues& values, const std::string& first, const std::string& second) {
    // Because found is checked, an explicitly empty prefixed value such as "mysql_port=" wins over
    // a non-empty short "port".
    bool found = false;
    std::string v = CmdValue(values, first, found);
    if (found) return v;
    return CmdValue(values, second, found);
}

std::string Decrypted(const std::string& stored, bool encrypted) {
    // Empty stored text stays empty even when marked encrypted, so nothing empty is passed to the
    // cipher.
    return encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

}  // namespace

// --- entry names and the recent list ---

std::string TLogonOption::EscapeEntryName(const std::string& name) {
    // Only backslashes change. For example, "srv\db" becomes "srv//db", so an entry name cannot
    // add a key level under the base key.
    return ReplaceAll(name, "\\", "//");
}

std::string TLogonOption::UnescapeEntryName(const std::string& name) {
    // "//" is replaced first, then "_$slash$_". For example, "a//b" and "a_$slash$_b" both give
    // "a\b".
    return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

std::string TLogonOption::GetEntryKey(const std::string& entryName) const {
    return GetRegistryKey() + "\\" + EscapeEntryName(entryName);
}

std::vector<std::string> TLogonOption::GetRecentEntries() const {
    std::vector<std::string> entries;
    for (const auto& name : TUserStore::Default().SubKeyNames(GetRegistryKey()))
        if (name != "LastTime") entries.push_back(UnescapeEntryName(name));
    return entries;
}

std::string TLogonOption::ReadLastEntry(const std::string& mode) const {
    // mode picks among several last-entry values. For example, mode "Cmd" reads "LastCmdServer",
    // and the default "" reads "LastServer".
    return TUserStore::Default().ReadString(GetRegistryKey(), "Last" + mode + "Server", "");
}

void TLogonOption::WriteLastEntry(const std::string& entryName, const std::string& mode) const {
    TUserStore::Default().WriteString(GetRegistryKey(), "Last" + mode + "Server", entryName);
}

// --- storage of the base settings ---

void TLogonOption::LoadFromRegistry(const std::string& entryName) {
    TUserStore store = TUserStore::Default();
    std::string key = GetEntryKey(entryName);
    // Missing values read as 0. An entry without password keys therefore loads with saving off and
    // its stored text taken as plain.
    SavePassword = store.ReadInteger(key, "Save Password", 0) != 0;
    PasswordEncrypted = store.ReadInteger(key, "PasswordEncrypted", 0) != 0;
    Password = Decrypted(store.ReadString(key, "Password", ""), PasswordEncrypted);
}

void TLogonOption::SaveToRegistry(const std::string& entryName) const {
    TUserStore store = TUserStore::Default();
    std::string key = GetEntryKey(entryName);
    store.WriteInteger(key, "Save Password", SavePassword ? 1 : 0);
    // Always marked encrypted, because the only password value written is either cipher text or
    // empty.
    store.WriteInteger(key, "PasswordEncrypted", 1);
    store.WriteString(key, "Password",
                      SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    Password = Decrypted(ini.ReadString(section, "Password", ""), PasswordEncrypted);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    // A file that gets a password is the owner's alone; without SavePassword
    // it gets none (an unattended run then takes it from VELMORA_MYSQL_PASSWORD
    // or a MySQL option file). The cipher is no protection against a reader.
    bool withPassword = SavePassword && !Password.empty();
    ini.SetPrivate(withPassword);
    ini.WriteBool(section, "SavePassword", SavePassword);
    ini.WriteBool(section, "PasswordEncrypted", true);
    ini.WriteString(section, "Password", withPassword ? EncryptPassword(Password) : "");
}

// --- database settings ---

std::string TDBLogonOption::GetRegistryKey() const {
    // Maps the type text to a key word and appends "List". For example, "PostgreSQL" gives
    // "PostgresList", and "Mysql" stays as is, giving "MysqlList".
    std::string word = GetDBType();
    if (word == "PostgreSQL") word = "Postgres";
    if (word == "SQL Server") word = "SqlServer";
    return "Software\\Keltavo\\" + word + "List";
}

void TDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TLogonOption::LoadFromRegistry(entryName);
    TUserStore store = TUserStore::Default();
    std::string key = GetEntryKey(entryName);
    // A stored value becomes "True" or "False". An entry without a UseUnicode value gives "0".
    UseUnicode = store.ValueExists(key, "UseUnicode")
                     ? TrueFalse(store.ReadInteger(key, "UseUnicode", 0) != 0)
                     : "0";
    UseSSH = store.ReadInteger(key, "UseSSH", 0) != 0;
    // Host, port, user and save flag are read only when the entry uses SSH. Otherwise the SSH
    // fields keep whatever they held before.
    if (UseSSH) {
        SSH.SSHHost = store.ReadString(key, "SSHHost", "");
        SSH.SSHPort = store.ReadInteger(key, "SSHPort", 22);
        SSH.SSHUserName = store.ReadString(key, "SSHUserName", "");
        SSH.SSHSavePassword = store.ReadInteger(key, "SSHSavePassword", 0) != 0;
    }
    // The encrypted flag is read in every case, but the SSH password is decrypted and taken only
    // with SSH on.
    SSH.SSHPasswordEncrypted = store.ReadInteger(key, "SSHPasswordEncrypted", 0) != 0;
    if (UseSSH)
        SSH.SSHPassword =
            Decrypted(store.ReadString(key, "SSHPassword", ""), SSH.SSHPasswordEncrypted);
}

void TDBLogonOption::SaveToRegistry(const std::string& entryName) const {
    TLogonOption::SaveToRegistry(entryName);
    TUserStore store = TUserStore::Default();
    std::string key = GetEntryKey(entryName);
    // UseUnicode text is turned back into a flag so it can be stored as an integer.
    store.WriteInteger(key, "UseUnicode", BooleanText(UseUnicode) ? 1 : 0);
    store.WriteInteger(key, "UseSSH", UseSSH ? 1 : 0);
    if (UseSSH) {
        store.WriteString(key, "SSHHost", SSH.SSHHost);
        store.WriteInteger(key, "SSHPort", SSH.SSHPort);
        store.WriteString(key, "SSHUserName", SSH.SSHUserName);
        store.WriteInteger(key, "SSHSavePassword", SSH.SSHSavePassword ? 1 : 0);
    }
    // The SSH password value is written whether or not SSH is used. It holds cipher text only when
    // SSHSavePassword is set and a password exists.
    store.WriteInteger(key, "SSHPasswordEncrypted", 1);
    store.WriteString(
        key, "SSHPassword",
        SSH.SSHSavePassword && !SSH.SSHPassword.empty() ? EncryptPassword(SSH.SSHPassword) : "");
}

void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TLogonOption::LoadFromIni(fileName, section);
    TIniFile ini(fileName);
    // Ini files hold UseUnicode as a boolean, turned into "True" or "False" text. A missing key
    // gives "False".
    UseUnicode = TrueFalse(ini.ReadBool(section, "UseUnicode", false));
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    // Without SSH the section's SSH keys are not read, and the SSH fields keep their earlier
    // values.
    if (!UseSSH) return;
    SSH.SSHHost = ini.ReadString(section, "SSHHost", "");
    SSH.SSHPort = static_cast<int>(ini.ReadInteger(section, "SSHPort", 22));
    SSH.SSHUserName = ini.ReadString(section, "SSHUserName", "");
    SSH.SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    SSH.SSHPasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    SSH.SSHPassword =
        Decrypted(ini.ReadString(section, "SSHPassword", ""), SSH.SSHPasswordEncrypted);
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    ini.WriteBool(section, "UseUnicode", BooleanText(UseUnicode));
    ini.WriteBool(section, "UseSSH", UseSSH);
    // DBType is written for readers of the section; LoadFromIni here does not read it back.
    ini.WriteString(section, "DBType", GetDBType());
    if (!UseSSH) return;
    ini.WriteString(section, "SSHHost", SSH.SSHHost);
    ini.WriteInteger(section, "SSHPort", SSH.SSHPort);
    ini.WriteString(section, "SSHUserName", SSH.SSHUserName);
    ini.WriteBool(section, "SSHSavePassword", SSH.SSHSavePassword);
    ini.WriteBool(section, "SSHPasswordEncrypted", true);
    bool withPassword = SSH.SSHSavePassword && !SSH.SSHPassword.empty();
    // Privacy here follows the SSH password, as the base SaveToIni's does for the database
    // password.
    ini.SetPrivate(withPassword);
    ini.WriteString(section, "SSHPassword", withPassword ? EncryptPassword(SSH.SSHPassword) : "");
}

std::string TDBLogonOption::GetDescription() const {
    // UseSSH shows as "-1" or "0", UseUnicode as its stored text. No password is included.
    return fmt::format("DBType: {}, UseSSH: {}, UseUnicode: {}", GetDBType(), UseSSH ? "-1" : "0",
                       UseUnicode);
}

void TDBLogonOption::ReadFrom(const TMysqlConnection& connection, const TSSHConnection& tunnel) {
    // Whether the tunnel is open, not a stored flag, decides UseSSH. A closed tunnel turns SSH off
    // but still has its host and credentials copied.
    UseSSH = tunnel.IsOpen();
    SSH.SSHHost = tunnel.Host;
    SSH.SSHPort = tunnel.Port;
    SSH.SSHUserName = tunnel.UserName;
    SSH.SSHPassword = tunnel.Password;
    ReadFromConnection(connection);
}

void TDBLogonOption::ApplyTo(TMysqlConnection& connection, TSSHConnection& tunnel) const {
    // SSH fields are copied even with UseSSH off. Whether the tunnel is connected is left to the
    // caller's UseSSH check.
    tunnel.Host = SSH.SSHHost;
    tunnel.Port = SSH.SSHPort;
    tunnel.UserName = SSH.SSHUserName;
    tunnel.Password = SSH.SSHPassword;
    ApplyToConnection(connection);
}

std::string TDBLogonOption::GetConnectionTitle(const TMysqlConnection& connection) const {
    // Builds user@server:port:database from the non-empty parts. For example, user "a", server
    // "h", port 3306 and no database give "a@h:3306:"; the trailing colon is then dropped, giving
    // "a@h:3306". A port of 0 is left out.
    std::string title;
    if (!connection.Username.empty()) title += connection.Username + "@";
    if (!connection.Server.empty()) title += connection.Server + ":";
    if (connection.Port > 0) title += std::to_string(connection.Port) + ":";
    if (!connection.Database.empty()) title += connection.Database;
    if (!title.empty() && title.back() == ':') title.pop_back();
    return title;
}

// --- MySQL ---

bool TMysqlDBLogonOption::Validate() {
    ErrorMessage.clear();
    // Checks in a fixed order and reports only the first gap. Database is not required.
    if (Username.empty())
        ErrorMessage = "Please enter Username.";
    else if (Password.empty())
        ErrorMessage = "Please enter Password.";
    else if (Server.empty())
        ErrorMessage = "Please enter Server (hostname or ip).";
    else if (Port.empty())
        ErrorMessage = "Please enter Port.";
    return ErrorMessage.empty();
}

void TMysqlDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TDBLogonOption::LoadFromRegistry(entryName);
    TUserStore store = TUserStore::Default();
    std::string key = GetEntryKey(entryName);
    Server = store.ReadString(key, "Server", "");
    // Stored as an integer but kept as text; a missing value gives "3306".
    Port = std::to_string(store.ReadInteger(key, "Port", 3306));
    Username = store.ReadString(key, "Username", "");
    Database = store.ReadString(key, "Database", "");
}

void TMysqlDBLogonOption::SaveToRegistry(const std::string& entryName) const {
    TDBLogonOption::SaveToRegistry(entryName);
    TUserStore store = TUserStore::Default();
    std::string key = GetEntryKey(entryName);
    std::int64_t port = 0;
    // The parse result is not checked. port starts at 0, and that value is stored when parsing
    // leaves it unset.
    TIniFile::TryParseInteger(Port, port);
    store.WriteString(key, "Server", Server);
    store.WriteInteger(key, "Port", static_cast<std::int32_t>(port));
    store.WriteString(key, "Username", Username);
    store.WriteString(key, "Database", Database);
}

void TMysqlDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TDBLogonOption::LoadFromIni(fileName, section);
    TIniFile ini(fileName);
    Server = ini.ReadString(section, "Server", "");
    // The ini's text is kept unchanged. Text that is not a number only meets ApplyToConnection's
    // fallback later.
    Port = ini.ReadString(section, "Port", "3306");
    Username = ini.ReadString(section, "Username", "");
    Database = ini.ReadString(section, "Database", "");
}

void TMysqlDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TDBLogonOption::SaveToIni(fileName, section);
    TIniFile ini(fileName);
    ini.WriteString(section, "Server", Server);
    ini.WriteString(section, "Port", Port);
    ini.WriteString(section, "Username", Username);
    ini.WriteString(section, "Database", Database);
}

void TMysqlDBLogonOption::LoadFromCmdLine(const TCmdValues& values) {
    // Every field is replaced, with "" when neither name is given, so nothing loaded earlier
    // survives. TakeMissingFrom then fills the gaps.
    Username = FirstOf(values, "mysql_username", "username");
    Password = FirstOf(values, "mysql_password", "password");
    Server = FirstOf(values, "mysql_server", "server");
    Database = FirstOf(values, "mysql_database", "database");
    Port = FirstOf(values, "mysql_port", "port");
    UseUnicode = LowerText(FirstOf(values, "mysql_unicode", "unicode"));
    TakeMissingFrom(values);
}

namespace {

// The file holds a password in the clear; one that others may change could
// send the logon elsewhere. The MySQL client ignores a world-writable one.
void WarnIfOthersMayUse(const std::string& file) {
    struct stat st {};
    // A file stat cannot inspect gives no warning. The caller has already required read access.
    if (::stat(file.c_str(), &st) != 0) return;
    std::string text;
    // Writable by group or others is checked first and takes priority over readability. For
    // example, mode 0664 warns about changes, 0644 about reading, and 0600 not at all.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        text = "can be changed by other users, who could send the logon to another server";
    else if (st.st_mode & (S_IRGRP | S_IROTH))
        text = "can be read by other users, and it may hold a password";
    if (text.empty()) return;
    text = "Warning: the MySQL option file \"" + file + "\" " + text +
           ": make it readable and writable by its owner only (chmod 600).";
    // Goes to both the global and the command-line log. The text names the file but holds no
    // password.
    TLog::Global().Log(TLogLevel::Warn, text);
    TLog::CmdLine().Log(TLogLevel::Warn, text);
}

}  // namespace

void TMysqlDBLogonOption::TakeMissingFrom(const TCmdValues& values) {
    // An empty result means no option file was named, and only the environment variable is then
    // consulted.
    std::string file = ExpandHome(FirstOf(values, "mysql_defaults_file", "defaults_file"));
    if (!file.empty()) {
        // A named file that cannot be read stops the logon, rather than going on without its
        // values.
        if (::access(file.c_str(), R_OK) != 0)
            throw std::runtime_error("Can not read the MySQL option file \"" + file + "\".");
        WarnIfOthersMayUse(file);
        TIniFile ini(file);
        // take fills a field only while it is still empty, so values already given always win over
        // the option file's [client] section.
        auto take = [&ini](std::string& field, const char* key) {
            if (!field.empty()) return;
            std::string v = ini.ReadString("client", key, "");
            // Option files may quote a value.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            field = v;
        };
        take(Password, "password");
        take(Username, "user");
        take(Server, "host");
        take(Port, "port");
        take(Database, "database");
    }
    // The environment variable is the last source. It is used only when neither the command line
    // nor the option file gave a password.
    if (Password.empty())
        if (const char* password = std::getenv("VELMORA_MYSQL_PASSWORD")) Password = password;
}

std::string TMysqlDBLogonOption::GetCmdLineParams() const {
    auto param = [](const char* name, const std::string& value) {
        // For example, Port "3306" gives ` mysql_port="3306"`. Empty values still appear as "".
        return std::string(" ") + name + "=\"" + value + "\"";
    };
    return param("mysql_username", Username) + param("mysql_password", Password) +
           param("mysql_server", Server) + param("mysql_database", Database) +
           param("mysql_port", Port) + param("mysql_unicode", UseUnicode);
}

void TMysqlDBLogonOption::ReadFromConnection(const TMysqlConnection& connection) {
    Server = connection.Server;
    // The port number becomes decimal text. The ReadFrom override may then replace it with the
    // tunnel's destination port.
    Port = std::to_string(connection.Port);
    Username = connection.Username;
    Password = connection.Password;
    Database = connection.Database;
    UseUnicode = connection.UseUnicode;
}

void TMysqlDBLogonOption::ApplyToConnection(TMysqlConnection& connection) const {
    connection.Server = Server;
    std::int64_t port = 0;
    // Text that does not parse, or lies outside 1..65535, falls back to 3306. For example, "70000"
    // or "abc" gives 3306, while "3307" gives 3307.
    connection.Port = TIniFile::TryParseInteger(Port, port) && port > 0 && port < 65536
                          ? static_cast<unsigned>(port)
                          : 3306;
    connection.Username = Username;
    connection.Password = Password;
    connection.Database = Database;
    connection.UseUnicode = UseUnicode;
}

void TMysqlDBLogonOption::ReadFrom(const TMysqlConnection& connection,
                                   const TSSHConnection& tunnel) {
    TDBLogonOption::ReadFrom(connection, tunnel);
    // The connection points at the tunnel's local end; the real port is the tunnel's.
    if (tunnel.IsOpen()) Port = std::to_string(tunnel.DestPort);
}

std::string TMysqlDBLogonOption::GetConnectionTitle(const TMysqlConnection& connection) const {
    // With SSH the title comes from the settings rather than the connection, whose server and port
    // point at the tunnel's local end. For example, it reads "SSH u@host:3306:db".
    if (UseSSH) return "SSH " + Username + "@" + SSH.SSHHost + ":" + Port + ":" + Database;
    return TDBLogonOption::GetConnectionTitle(connection);
}

void TMysqlDBLogonOption::AfterConnect(TMysqlConnection& connection) {
    // Does nothing unless the flag is on and the connection is open.
    if (!RaiseGlobalMaxAllowedPacket || !connection.Connected()) return;
    long long value = 0;
    try {
        // Takes the second column of the first row. A failed query or text that does not parse
        // leaves 0, which counts as too small.
        auto result = connection.Query("SHOW VARIABLES LIKE '%max_allowed_packet%'");
        if (result->Next() && result->FieldCount() > 1)
            value = std::stoll(std::string(result->Text(1)));
    } catch (const std::exception&) {
        value = 0;
    }
    // A failure to set the global value is only logged at debug level, and the logon goes on.
    if (value < kWantedMaxAllowedPacket) {
        try {
            connection.Execute("set global max_allowed_packet = " +
                               std::to_string(kWantedMaxAllowedPacket));
            TLog::Global().Debug("set max_allowed_packet to " +
                                 std::to_string(kWantedMaxAllowedPacket));
        } catch (const std::exception& e) {
            TLog::Global().Debug("max_allowed_packet system value: " + std::to_string(value));
            TLog::Global().Debug(std::string("max_allowed_packet set exception: ") + e.what());
        }
    }
    // The session takes the global value only on a new connection.
    try {
        // The reconnect runs even when nothing was changed, and its error is only logged.
        // LogonByIni and LogonByCmd then report the result through Connected().
        connection.Disconnect();
        connection.Connect();
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("reconnect after max_allowed_packet: ") + e.what());
    }
}

}  // namespace velmora
