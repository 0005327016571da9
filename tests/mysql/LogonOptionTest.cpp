/*
 * Unit tests, needing no database server, for the MySQL logon option and its helpers:
 * ParseServerList turning a comma list into host and port pairs, the hex password cipher and its
 * configurable passphrase, TMysqlDBLogonOption saving to and loading from a session ini file and
 * the user store, command-line loading, validation and titles, and SplitSqlScript cutting a script
 * into statements. Tests that write files or read settings use a TempDir with a ScopedConfigHome,
 * so config.ini and the user store start empty for each of them.
 */
#include "mysql/connect/UDBLogonOption.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/UIniFile.h"
#include "app/UUserStore.h"
#include "mysql/connect/UCryptUtil.h"
#include "mysql/connect/UMysqlConnection.h"
#include "mysql/read/USqlExecutor.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

using test::ScopedConfigHome;
using test::TempDir;

// Returns the text of whatever exception fn throws, or "no error", so a test can compare exact
// messages.
std::string Message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(ServerList, HostsWithAndWithoutPorts) {
    using List = std::vector<std::pair<std::string, unsigned>>;
    struct Case {
        const char* text;
        List servers;
    };
    // Entries without a port get the default 3306; empty entries, as in "a:1,,b", are dropped; a
    // bracketed IPv6 address may carry a port while a bare "::1" is taken whole; a non-numeric
    // port leaves the whole text as host; an empty string gives no servers.
    for (const Case& c :
         std::vector<Case>{{"db1", {{"db1", 3306}}},
                           {"127.0.0.1:4306,127.0.0.1:4307, 127.0.0.1:4308",
                            {{"127.0.0.1", 4306}, {"127.0.0.1", 4307}, {"127.0.0.1", 4308}}},
                           {"a:1,,b", {{"a", 1}, {"b", 3306}}},
                           {"[::1]:4306,::1", {{"::1", 4306}, {"::1", 3306}}},
                           {"host:notaport", {{"host:notaport", 3306}}},
                           {"", {}}}) {
        EXPECT_EQ(ParseServerList(c.text, 3306), c.servers) << c.text;
    }
}

TEST(PasswordCipher, KnownAnswersAndLengths) {
    TempDir tmp;
    // A fresh config home with no config.ini means the default passphrase, which these fixed
    // answers depend on.
    ScopedConfigHome home(tmp.Path().string());
    // Checked against an independent DES implementation (openssl des-ecb).
    EXPECT_EQ(MD5Hex("80926").substr(0, 8), "F5D1C1A4");
    // Output is hex of whole 8-byte blocks: six or eight characters fill one block, 16 hex digits,
    // nine need two, 32 digits; an empty password stays empty.
    EXPECT_EQ(EncryptPassword("secret"), "7d306075794f9d52");
    EXPECT_EQ(EncryptPassword("password"), "99d9bc238b260afd");
    EXPECT_EQ(EncryptPassword(""), "");
    EXPECT_EQ(EncryptPassword("123456789").size(), 32u);
    for (const char* p : {"secret", "password", "p@ss w0rd with spaces", "äöü"})
        EXPECT_EQ(DecryptPassword(EncryptPassword(p)), p) << p;
    // Decrypting drops a trailing odd digit, accepts upper-case hex and rejects any non-hex
    // character with the message below.
    EXPECT_EQ(DecryptPassword("7dbd4431a0f8f9d78"), "secret") << "an odd last digit is ignored";
    EXPECT_EQ(DecryptPassword("7DC92CB68CA88242"), "secret");
    EXPECT_EQ(Message([] { DecryptPassword("7g0bfd75bf2c8e2f"); }), "Error: not a Hex String");
    // The three-byte string ends in a NUL byte, which EncryptPassword refuses with this message.
    EXPECT_EQ(Message([] { EncryptPassword(std::string("ab\0", 3)); }),
              "Error: the last char is NULL char.");
}

TEST(PasswordCipher, PassphraseIsASetting) {
    TempDir tmp;
    ScopedConfigHome home(tmp.Path().string());
    std::string before = EncryptPassword("secret");
    // A passphrase set under [Security] in config.ini changes the ciphertext of the same password,
    // while a round trip under it still returns the password.
    tmp.Write("Velmora/config.ini", "[Security]\nPasswordPassphrase=other\n");
    EXPECT_EQ(PasswordPassphrase(), "other");
    EXPECT_NE(EncryptPassword("secret"), before);
    EXPECT_EQ(DecryptPassword(EncryptPassword("secret")), "secret");
}

class LogonOptionTest : public ::testing::Test {
protected:
    TempDir tmp;
    // Each test gets its own config home, so user-store keys and files from one test never show up
    // in another.
    ScopedConfigHome home{tmp.Path().string()};
};

TEST_F(LogonOptionTest, SessionSectionRoundTripWithEncryptedPasswords) {
    TMysqlDBLogonOption a;
    a.Server = "db1";
    a.Port = "3307";
    a.Username = "loader";
    a.Password = "s3cret";
    a.Database = "shop";
    a.UseUnicode = "True";
    a.UseSSH = true;
    a.SSH.SSHHost = "gate";
    a.SSH.SSHPort = 2222;
    a.SSH.SSHUserName = "tunnel";
    a.SSH.SSHPassword = "sshpw";
    a.SavePassword = true;
    a.SSH.SSHSavePassword = true;
    // The file already has a [Load] section, which SaveToIni must keep beside the new TargetDB
    // section.
    std::string file = tmp.Write("s.rif", "[Load]\nDestTable=t\n");
    ::chmod(file.c_str(), 0644);
    // Starting from 0644, saving a password tightens the file to 0600, checked below.
    a.SaveToIni(file, "TargetDB");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("s3cret"));
    // The cipher keeps no reader out: a file holding a password is the owner's.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ini.ReadString("Load", "DestTable", ""), "t");
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "Mysql");
    // UseUnicode "True" is written as "1" and read back as "True".
    EXPECT_EQ(ini.ReadString("TargetDB", "UseUnicode", ""), "1");
    // ReadSection returns the keys in file order, so this pins the order SaveToIni writes them in.
    EXPECT_EQ(ini.ReadSection("TargetDB"),
              (std::vector<std::string>{"SavePassword", "PasswordEncrypted", "Password",
                                        "UseUnicode", "UseSSH", "DBType", "SSHHost", "SSHPort",
                                        "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted",
                                        "SSHPassword", "Server", "Port", "Username", "Database"}));
    TMysqlDBLogonOption b;
    b.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(b.Password, "s3cret");
    EXPECT_EQ(b.SSH.SSHPassword, "sshpw");
    EXPECT_EQ(b.SSH.SSHPort, 2222);
    EXPECT_EQ(b.UseUnicode, "True");
    EXPECT_EQ(b.Port, "3307");

    // Missing keys load defaults: port 3306, SSH port 22 and UseUnicode "False".
    tmp.Write("bare.rif", "[TargetDB]\nServer=x\nUseSSH=1\n");
    TMysqlDBLogonOption c;
    c.LoadFromIni(tmp.File("bare.rif"), "TargetDB");
    EXPECT_EQ(c.Port, "3306");
    EXPECT_EQ(c.SSH.SSHPort, 22);
    EXPECT_EQ(c.UseUnicode, "False");
}

// Without SavePassword a session file gets no password, not even encrypted,
// and its permissions stay as they were; a new one follows the umask.
TEST_F(LogonOptionTest, SessionSectionWithoutSavePasswordHoldsNoPassword) {
    TMysqlDBLogonOption a;
    a.Server = "db1";
    a.Username = "loader";
    a.Password = "s3cret";
    a.UseSSH = true;
    a.SSH.SSHHost = "gate";
    a.SSH.SSHPassword = "sshpw";
    // With umask 022 a new file gets 0666 less 022, which is 0644; the old mask is restored right
    // after the save.
    mode_t mask = ::umask(022);
    std::string file = tmp.File("new.rif");
    a.SaveToIni(file, "TargetDB");
    ::umask(mask);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "SavePassword", ""), "0");
    // The default "?" tells a missing key from an empty one: both password keys are written, but
    // empty.
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", "?"), "");
    EXPECT_EQ(ini.ReadString("TargetDB", "SSHPassword", "?"), "");
    // The raw bytes are searched so the ciphertext is found under no key at all.
    EXPECT_EQ(test::ReadBytes(file).find(EncryptPassword("s3cret")), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    TMysqlDBLogonOption b;
    b.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(b.Password, "");
}

TEST_F(LogonOptionTest, RecentEntriesInTheUserStore) {
    TMysqlDBLogonOption a;
    a.Server = "srv\\inst";
    a.Username = "u";
    a.Password = "pw";
    a.Port = "3306";
    a.SavePassword = false;
    a.SaveToRegistry("u@srv\\inst:3306");
    a.WriteLastEntry("u@srv\\inst:3306");
    TUserStore store = TUserStore::Default();
    // The backslash of the entry name is stored as "//" in the key path, and the listing turns it
    // back into a backslash.
    std::string key = "Software\\Keltavo\\MysqlList\\u@srv//inst:3306";
    EXPECT_TRUE(store.KeyExists(key));
    EXPECT_EQ(store.ReadString(key, "Password", "?"), "") << "not saved without SavePassword";
    // Even without a saved password the PasswordEncrypted flag is written.
    EXPECT_EQ(store.ReadInteger(key, "PasswordEncrypted", 0), 1);
    store.WriteString("Software\\Keltavo\\MysqlList\\old_$slash$_name", "Server", "x");
    store.WriteString("Software\\Keltavo\\MysqlList\\LastTime", "x", "y");
    // An entry written with the "_$slash$_" marker is listed with a backslash too, and the
    // LastTime key is left out of the list.
    EXPECT_EQ(a.GetRecentEntries(), (std::vector<std::string>{"u@srv\\inst:3306", "old\\name"}));
    EXPECT_EQ(a.ReadLastEntry(), "u@srv\\inst:3306");

    a.SavePassword = true;
    a.SaveToRegistry("saved");
    TMysqlDBLogonOption b;
    b.LoadFromRegistry("saved");
    EXPECT_EQ(b.Password, "pw");
    EXPECT_EQ(b.Server, "srv\\inst");
    store.WriteString("Software\\Keltavo\\MysqlList\\bare", "Server", "x");
    TMysqlDBLogonOption c;
    c.LoadFromRegistry("bare");
    EXPECT_FALSE(c.SavePassword);
    // A store entry holding only Server loads UseUnicode as "0", where a bare ini section gives
    // "False".
    EXPECT_EQ(c.UseUnicode, "0");
}

TEST_F(LogonOptionTest, CommandLineValidationTitlesAndConnection) {
    TMysqlDBLogonOption o;
    // Names match regardless of case and the "mysql_" form is tried before the bare one, so the
    // empty "server" value is not used; the port is trimmed and UseUnicode lower-cased.
    o.LoadFromCmdLine({{"server", ""},
                       {"MYSQL_SERVER", "db1"},
                       {"username", "u"},
                       {"mysql_unicode", "True"},
                       {"port", " 3310 "}});
    EXPECT_EQ(o.Server, "db1") << "the prefixed name is tried first";
    EXPECT_EQ(o.UseUnicode, "true");
    EXPECT_EQ(o.Port, "3310");
    // Validate checks Username before Password, stops at the first one missing and sets
    // ErrorMessage.
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ErrorMessage, "Please enter Password.");
    o.Password = "pw";
    EXPECT_TRUE(o.Validate());
    // Each value is quoted and preceded by a space, in this fixed order.
    EXPECT_EQ(o.GetCmdLineParams(),
              " mysql_username=\"u\" mysql_password=\"pw\" mysql_server=\"db1\" mysql_database=\"\""
              " mysql_port=\"3310\" mysql_unicode=\"true\"");
    TMysqlDBLogonOption empty;
    EXPECT_FALSE(empty.Validate());
    EXPECT_EQ(empty.ErrorMessage, "Please enter Username.");

    TMysqlConnection connection;
    o.Port = "abc";
    o.Database = "shop";
    o.ApplyToConnection(connection);
    // A port that is not a number falls back to 3306 on the connection; the title uses the
    // connection's port and database and omits the database when empty.
    EXPECT_EQ(connection.Port, 3306u);
    EXPECT_EQ(o.GetConnectionTitle(connection), "u@db1:3306:shop");
    connection.Database.clear();
    EXPECT_EQ(o.GetConnectionTitle(connection), "u@db1:3306");
    o.UseSSH = true;
    o.SSH.SSHHost = "gate";
    // With SSH the title takes the SSH host and the option's own Port text, here the unparsed
    // "abc".
    EXPECT_EQ(o.GetConnectionTitle(connection), "SSH u@gate:abc:shop");
    // UseSSH true is described as -1.
    EXPECT_EQ(o.GetDescription(), "DBType: Mysql, UseSSH: -1, UseUnicode: true");
}

TEST(SqlScript, SplitsLikeTheMysqlClient) {
    struct {
        const char* script;
        std::vector<std::string> statements;
    } cases[] = {
        {"select 1; select 2;", {"select 1", "select 2"}},
        {"insert into t values ('a;b', \"c;d\", `e;f`);",
         {"insert into t values ('a;b', \"c;d\", `e;f`)"}},
        {"-- comment; here\nselect 1; # another;\nselect 2 /* in; line */;",
         {"select 1", "select 2"}},
        {"select 'it''s; fine'; select 'back\\'slash;'",
         {"select 'it''s; fine'", "select 'back\\'slash;'"}},
        {"DELIMITER //\ncreate procedure p() begin select 1; select 2; end//\nDELIMITER ;\nselect "
         "3;",
         {"create procedure p() begin select 1; select 2; end", "select 3"}},
        {"  \n ; ;", {}},
        {"select 1 -x; select a--b from t", {"select 1 -x", "select a--b from t"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitSqlScript(c.script), c.statements) << c.script;
}

}  // namespace
}  // namespace velmora
