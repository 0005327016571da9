/*
 * Splits SQL script text into statements in one pass over its characters, then runs them on a
 * connection. SplitSqlScript tracks the current statement text and the current delimiter. Quoted
 * text and executable comments are copied whole, other comments are dropped, and the delimiter
 * ends a statement only outside quotes and comments. TUniSqlExecutor logs the text, splits it and
 * runs each statement in order through Execute.
 */
#include "mysql/read/USqlExecutor.h"

#include <strings.h>

#include <stdexcept>

#include "log/ULog.h"
#include "mysql/connect/UMysqlConnection.h"

namespace velmora {

namespace {

// An empty string counts as blank.
bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<std::string> SplitSqlScript(const std::string& script) {
    std::vector<std::string> statements;
    std::string delimiter = ";";
    std::string current;
    std::size_t i = 0;
    const std::size_t n = script.size();
    bool atLineStart = true;
    // Each statement is trimmed, and an empty one is dropped, so ";;" or a trailing delimiter adds
    // nothing.
    auto finish = [&] {
        std::string t = Trimmed(current);
        if (!t.empty()) statements.push_back(t);
        current.clear();
    };
    while (i < n) {
        // "DELIMITER x" is a client command, recognised at the start of a line
        // outside any statement text.
        if (atLineStart && IsBlank(current)) {
            std::size_t j = i;
            while (j < n && (script[j] == ' ' || script[j] == '\t')) ++j;
            // Needs the nine letters plus a space or tab, in any case: "DELIMITER $$" sets "$$",
            // while "DELIMITER" followed by blanks keeps the old delimiter.
            if (n - j >= 10 && strncasecmp(script.c_str() + j, "delimiter", 9) == 0 &&
                (script[j + 9] == ' ' || script[j + 9] == '\t')) {
                std::size_t end = script.find('\n', j);
                std::string rest = Trimmed(script.substr(
                    j + 9, end == std::string::npos ? std::string::npos : end - j - 9));
                if (!rest.empty()) delimiter = rest.substr(0, rest.find_first_of(" \t"));
                // Whitespace gathered before the command is discarded.
                current.clear();
                i = end == std::string::npos ? n : end + 1;
                atLineStart = true;
                continue;
            }
        }
        char c = script[i];
        atLineStart = false;
        if (c == '\'' || c == '"' || c == '`') {
            std::size_t j = i + 1;
            while (j < n) {
                // A backslash skips the next character in ' and " strings but not in backquotes; a
                // doubled quote also stays inside. An unclosed quote runs to the end of the
                // script.
                if (script[j] == '\\' && c != '`' && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {  // doubled quote
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current.append(script, i, (j < n ? j + 1 : n) - i);
            i = j < n ? j + 1 : n;
            continue;
        }
        // "--" starts a comment only when followed by whitespace or the end, while "#" always
        // does. The newline is kept, so the next line still counts as a line start.
        if ((c == '-' && i + 2 < n + 1 && script.compare(i, 2, "--") == 0 &&
             (i + 2 == n || script[i + 2] == ' ' || script[i + 2] == '\t' ||
              script[i + 2] == '\n' || script[i + 2] == '\r')) ||
            c == '#') {
            std::size_t end = script.find('\n', i);
            i = end == std::string::npos ? n : end;
            continue;
        }
        // An unclosed block comment runs to the end of the script.
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            std::size_t end = script.find("*/", i + 2);
            std::size_t stop = end == std::string::npos ? n : end + 2;
            // Executable comments (/*! ... */) belong to the statement.
            if (i + 2 < n && script[i + 2] == '!') current.append(script, i, stop - i);
            i = stop;
            continue;
        }
        // Checked after quotes and comments, so a delimiter inside them never splits; it may span
        // several characters, as in "$$".
        if (script.compare(i, delimiter.size(), delimiter) == 0) {
            finish();
            i += delimiter.size();
            continue;
        }
        current += c;
        if (c == '\n') atLineStart = true;
        ++i;
    }
    finish();
    return statements;
}

bool TUniSqlExecutor::ExecuteSql(const std::string& text) {
    TLog::Global().Debug(text);
    if (!connection_) throw std::runtime_error("No connection for the SQL script.");
    // An exception from Execute stops the loop, and later statements do not run.
    for (const auto& statement : SplitSqlScript(text)) connection_->Execute(statement);
    return true;
}

}  // namespace velmora
