#pragma once
// Runs SQL scripts (user SQL files, statements typed in the SQL window) on a
// connection: the text is split into statements as the mysql client splits
// it — quotes, backquotes, comments and DELIMITER lines respected — and the
// statements run one after another; the first failure stops the script.

#include <string>
#include <vector>

namespace velmora {

class TMysqlConnection;

// The statements of a script, without their delimiters and without comments
// that stand between statements. A "DELIMITER x" line changes the delimiter.
std::vector<std::string> SplitSqlScript(const std::string& script);

class TSqlExecutor {
public:
    virtual ~TSqlExecutor() = default;
    // True when every statement ran; throws with the server's message at the
    // first failing statement.
    virtual bool ExecuteSql(const std::string& text) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
public:
    explicit TUniSqlExecutor(TMysqlConnection* connection = nullptr) : connection_(connection) {}
    void SetConnection(TMysqlConnection* connection) { connection_ = connection; }  // not owned
    bool ExecuteSql(const std::string& text) override;

private:
    TMysqlConnection* connection_;
};

}  // namespace velmora
