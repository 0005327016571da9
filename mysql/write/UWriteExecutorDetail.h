#pragma once
// What the write executors share inside mysql/: the field-type tests of a
// value's slot, the server's words of an error, and the statement helpers.
// Not for other libraries.

#include <strings.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/values/UFieldType.h"
#include "mysql/connect/UMysqlConnection.h"

namespace velmora {
class TSqlCreator;
}

namespace velmora::write_detail {

inline bool IsIntegerType(TFieldType t) {
    return t == TFieldType::Smallint || t == TFieldType::Integer || t == TFieldType::Word ||
           t == TFieldType::AutoInc || t == TFieldType::Shortint;
}

inline bool IsFloatType(TFieldType t) {
    return t == TFieldType::Float || t == TFieldType::Currency || t == TFieldType::BCD ||
           t == TFieldType::Largeint;
}

inline bool IsNoNumber(std::string_view v) {
    return v.empty() || v == "-" || v == "--" || strcasecmp(std::string(v).c_str(), "n/a") == 0;
}

inline bool IsNullWordValue(std::string_view v) {
    return v == "null" || v == "(null)";
}

inline std::string FieldName(const std::vector<std::string>* names, int position) {
    return names && position >= 0 && position < static_cast<int>(names->size()) ? (*names)[position]
                                                                                : "";
}

// The value field `position` (named `field`, of type `type`) is sent as for
// the text `raw`: NULL (nullopt) for a null marker, a number or date as the
// field's format reads it. Throws what the parsers throw.
std::optional<std::string> SlotValueOf(TSqlCreator& creator, const std::string& field,
                                       TFieldType type, int position, std::string_view raw);

inline std::string ServerMessage(const TMysqlError& e) {
    return e.ServerMessage.empty() ? e.what() : e.ServerMessage;
}

// A statement larger than the server's max_allowed_packet: the server refuses
// it and closes the connection, taking the open transaction with it.
constexpr unsigned kPacketTooLarge = 1153;  // ER_NET_PACKET_TOO_LARGE

// The error of a statement of `bytes` bytes sent to a server that takes
// `limit` (0: not known): kPacketTooLarge when it was too large for it, as
// the server says (1153), or the client (2020, CR_NET_PACKET_TOO_LARGE), or
// when the server only closed the connection after a statement above the
// limit; any other error as it is.
inline unsigned PacketErrorCode(unsigned code, std::size_t bytes, std::size_t limit) {
    if (code == kPacketTooLarge || code == 2020) return kPacketTooLarge;
    if (IsConnectionLost(code) && limit > 0 && bytes > limit) return kPacketTooLarge;
    return code;
}

// Why a statement of `bytes` bytes (a row's, or a batch's) did not go to a
// server whose max_allowed_packet is `limit`.
inline std::string TooLargeReason(std::size_t bytes, std::size_t limit) {
    return fmt::format(
        "too large: this needs a statement of {} bytes, and the server's max_allowed_packet "
        "is {} bytes",
        bytes, limit);
}

// A transaction rolled back whole by the server (not only the failing
// statement): its rows are gone as with a lost connection.
inline bool RolledBackWhole(unsigned code) {
    return IsConnectionLost(code) || code == 1213 ||  // ER_LOCK_DEADLOCK
           code == kPacketTooLarge;
}

// Bytes of a length as the binary protocol sends it before a value.
inline std::size_t LengthBytes(std::size_t n) {
    return n < 251 ? 1 : n < (1u << 16) ? 3 : n < (1u << 24) ? 4 : 9;
}

// Bytes of `text` escaped inside a string literal, as the connection's
// escaping makes it: with backslash escapes NUL, LF, CR, backslash, both
// quotes and Ctrl-Z take a backslash; without them a quote is doubled.
inline std::size_t EscapedLength(std::string_view text, bool backslashEscapes) {
    std::size_t n = text.size();
    for (char c : text) {
        if (backslashEscapes)
            n += c == '\0' || c == '\n' || c == '\r' || c == '\\' || c == '\'' || c == '"' ||
                 c == '\x1a';
        else
            n += c == '\'';
    }
    return n;
}

// 2n hexadecimal digits from the system's random source: a run's id.
inline std::string RandomHex(int bytes) {
    std::random_device random;
    std::string text;
    for (int i = 0; i < bytes; ++i) text += fmt::format("{:02x}", random() & 0xff);
    return text;
}

// The text of a statement cut at its "?" markers (those outside quotes).
inline std::vector<std::string> SplitAtMarkers(const std::string& sql) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] != c) {
                if (sql[j] == '\\' && c != '`') ++j;
                ++j;
            }
            parts.back().append(sql, i, std::min(j + 1, sql.size()) - i);
            i = j;
        } else if (c == '?') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace velmora::write_detail
