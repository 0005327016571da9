#pragma once
// Command-line arguments of the form name=value. Names compare without regard
// to case, the first occurrence of a name counts, values are trimmed, and
// arguments without "=" are ignored.

#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TCmdParams {
public:
    TCmdParams() = default;
    explicit TCmdParams(const std::vector<std::string>& args);

    bool Has(const std::string& name) const;
    // The trimmed value, or "" when the name is absent.
    std::string Value(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace velmora
