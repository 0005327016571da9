/*
 * Linear searches over the stored vectors, each honouring the case mode fixed at construction.
 * Every lookup returns the first match, so the earliest of duplicate names wins.
 */
#include "engine/values/UNameList.h"

namespace velmora {

int TNameList::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        bool same = caseSensitive_ ? names_[i] == name : SameTextIgnoringCase(names_[i], name);
        if (same) return static_cast<int>(i);
    }
    return -1;
}

void TNameList::AddUnique(std::string name) {
    if (!Contains(name)) names_.push_back(std::move(name));
}

int TNameValueList::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& n = entries_[i].first;
        bool same = caseSensitive_ ? n == name : SameTextIgnoringCase(n, name);
        if (same) return static_cast<int>(i);
    }
    return -1;
}

std::string TNameValueList::Value(std::string_view name) const {
    // An absent name and an empty value both give an empty string; Find tells the two apart.
    const std::string* value = Find(name);
    return value ? *value : std::string();
}

const std::string* TNameValueList::Find(std::string_view name) const {
    int i = IndexOfName(name);
    // The pointer stays valid only until an entry is added or the list is cleared.
    return i < 0 ? nullptr : &entries_[i].second;
}

void TNameValueList::SetValue(std::string_view name, std::string value) {
    int i = IndexOfName(name);
    // Only the first matching entry is updated; later duplicates made by Add keep their values.
    if (i >= 0)
        entries_[i].second = std::move(value);
    else
        entries_.emplace_back(std::string(name), std::move(value));
}

void TNameValueList::Add(std::string name, std::string value) {
    entries_.emplace_back(std::move(name), std::move(value));
}

}  // namespace velmora
