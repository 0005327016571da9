/*
 * Splits each argument at its first "=" into a trimmed name and value, kept in order; Has and
 * Value return the earliest pair whose name matches without regard to case.
 */
#include "UCmdParams.h"

#include <strings.h>

#include "text/UStringUtil.h"

namespace velmora {

TCmdParams::TCmdParams(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        // Only the first "=" splits, so "a=b=c" gives name "a" and value "b=c".
        std::size_t eq = arg.find('=');
        if (eq == std::string::npos) continue;
        items_.emplace_back(Trim(arg.substr(0, eq)), Trim(arg.substr(eq + 1)));
    }
}

bool TCmdParams::Has(const std::string& name) const {
    for (const auto& [n, v] : items_)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

std::string TCmdParams::Value(const std::string& name) const {
    for (const auto& [n, v] : items_)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

}  // namespace velmora
