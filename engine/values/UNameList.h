#pragma once
// Ordered lists of names and of name=value pairs, the shape in which table
// structures carry field names, date formats, null markers and column types.
// Lookups compare names either exactly or ignoring ASCII case, as chosen when
// the list is made; the order of insertion is kept and is significant.

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "text/UStringUtil.h"

namespace velmora {

class TNameList {
public:
    explicit TNameList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}
    TNameList(std::vector<std::string> names, bool caseSensitive = false)
        : caseSensitive_(caseSensitive), names_(std::move(names)) {}

    // Position of the first equal name; -1 when absent.
    int IndexOf(std::string_view name) const;
    bool Contains(std::string_view name) const { return IndexOf(name) >= 0; }
    void Add(std::string name) { names_.push_back(std::move(name)); }
    // Adds the name unless an equal one is already listed.
    void AddUnique(std::string name);
    void Assign(std::vector<std::string> names) { names_ = std::move(names); }
    void Clear() { names_.clear(); }

    int Count() const { return static_cast<int>(names_.size()); }
    bool Empty() const { return names_.empty(); }
    const std::string& operator[](int index) const { return names_[index]; }
    const std::vector<std::string>& Items() const { return names_; }
    auto begin() const { return names_.begin(); }
    auto end() const { return names_.end(); }

private:
    bool caseSensitive_;
    std::vector<std::string> names_;
};

class TNameValueList {
public:
    using Entry = std::pair<std::string, std::string>;

    explicit TNameValueList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

    // Position of the first entry with an equal name; -1 when absent.
    int IndexOfName(std::string_view name) const;
    bool HasName(std::string_view name) const { return IndexOfName(name) >= 0; }
    // Value of the first entry with the name; empty when absent.
    std::string Value(std::string_view name) const;
    // Pointer to the value of the first entry with the name; null when absent.
    const std::string* Find(std::string_view name) const;
    // Replaces the value of the first entry with the name, or appends a new entry.
    void SetValue(std::string_view name, std::string value);
    // Appends an entry even when the name is already listed.
    void Add(std::string name, std::string value);
    void Clear() { entries_.clear(); }

    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    const std::string& Name(int index) const { return entries_[index].first; }
    const std::string& ValueAt(int index) const { return entries_[index].second; }
    void SetValueAt(int index, std::string value) { entries_[index].second = std::move(value); }
    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    bool caseSensitive_;
    std::vector<Entry> entries_;
};

}  // namespace velmora
