#pragma once
// The error the engine raises when a conversion step cannot go on. The message is
// part of the behaviour: callers log it and tests compare it whole.

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "text/UStringUtil.h"

namespace velmora {

class TConvertError : public std::runtime_error {
public:
    explicit TConvertError(const std::string& message) : std::runtime_error(message) {}
};

// A session file that is not a session, or holds a value its key cannot take:
// the message names the file, the key and the value. Command-line runs end
// with the exit code for an invalid file.
class TSessionFileError : public TConvertError {
public:
    using TConvertError::TConvertError;
    // "session file: " + file + ": " + key + "=" + value + " " + problem.
    static TSessionFileError BadValue(const std::string& file, const std::string& key,
                                      const std::string& value, const std::string& problem) {
        return TSessionFileError("session file: " + file + ": " + key + "=" + LogExcerpt(value) +
                                 " " + problem);
    }
};

// A writer lost what it had not committed, with the connection or to the
// server (which rolls a deadlocked transaction back): the run cannot go on.
// The last PendingRows rows handed to the writer were certainly not written
// (their transaction was rolled back, or they were never sent) and must be
// loaded again; rows whose fate the writer cannot tell are among its rejected
// rows.
class TTransactionLostError : public TConvertError {
public:
    // PendingRows for a run held in one transaction: every row of it.
    static constexpr std::int64_t kAllRows = INT64_MAX;

    TTransactionLostError(const std::string& message, std::int64_t pendingRows, bool connectionGone)
        : TConvertError(message), PendingRows(pendingRows), ConnectionGone(connectionGone) {}
    std::int64_t PendingRows;
    bool ConnectionGone;  // else the server rolled the transaction back
};

}  // namespace velmora
