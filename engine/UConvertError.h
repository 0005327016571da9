#pragma once
// The error the engine raises when a conversion step cannot go on. The message is
// part of the behaviour: callers log it and tests compare it whole.

#include <stdexcept>
#include <string>

namespace velmora {

class TConvertError : public std::runtime_error {
public:
    explicit TConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velmora
