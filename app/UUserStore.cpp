/*
 * Maps the program's registry-style calls onto one INI file. A key path is a section name and a
 * value is a key in it; sub-keys exist only as sections whose names start with the parent path and
 * a backslash. Each change goes to the file at once, so methods that touch several sections or
 * keys, such as DeleteKey and WriteList, save once per step.
 */
#include "UUserStore.h"

#include <strings.h>
#include <algorithm>

#include "text/UFileUtil.h"

namespace velmora {

TUserStore::TUserStore(std::string fileName) : ini_(std::move(fileName)) {
    // Saved logons hold passwords, and every run of the program (a window, and
    // cron jobs beside it) writes here.
    ini_.SetPrivate(true);
    ini_.SetShared(true);
}

std::string TUserStore::DefaultFileName() {
    return AppDataFolder("Velmora") + "registry.ini";
}

TUserStore TUserStore::Default() {
    return TUserStore(DefaultFileName());
}

bool TUserStore::KeyExists(const std::string& keyPath) const {
    return ini_.SectionExists(keyPath);
}

bool TUserStore::ValueExists(const std::string& keyPath, const std::string& name) const {
    return ini_.ValueExists(keyPath, name);
}

std::string TUserStore::ReadString(const std::string& keyPath, const std::string& name,
                                   const std::string& defaultValue) const {
    return ini_.ReadString(keyPath, name, defaultValue);
}

std::int32_t TUserStore::ReadInteger(const std::string& keyPath, const std::string& name,
                                     std::int32_t defaultValue) const {
    std::int64_t v = ini_.ReadInteger(keyPath, name, defaultValue);
    // The file holds 64-bit integers, and one outside the 32-bit range reads as the default rather
    // than being cut down: 4294967296 gives defaultValue.
    if (v < INT32_MIN || v > INT32_MAX) return defaultValue;
    return static_cast<std::int32_t>(v);
}

void TUserStore::WriteString(const std::string& keyPath, const std::string& name,
                             const std::string& value) {
    ini_.WriteString(keyPath, name, value);
}

void TUserStore::WriteInteger(const std::string& keyPath, const std::string& name,
                              std::int32_t value) {
    ini_.WriteInteger(keyPath, name, value);
}

void TUserStore::DeleteValue(const std::string& keyPath, const std::string& name) {
    ini_.DeleteKey(keyPath, name);
}

void TUserStore::DeleteKey(const std::string& keyPath) {
    // Matches the section itself and every section below it, case-insensitively as the INI file
    // compares names. The trailing backslash keeps "Recent" from taking "Recent2" with it, and the
    // length test skips a section named exactly "Recent\".
    std::string prefix = keyPath + "\\";
    for (const auto& section : ini_.ReadSections()) {
        if (strcasecmp(section.c_str(), keyPath.c_str()) == 0 ||
            (section.size() > prefix.size() &&
             strncasecmp(section.c_str(), prefix.c_str(), prefix.size()) == 0)) {
            ini_.EraseSection(section);
        }
    }
}

std::vector<std::string> TUserStore::ValueNames(const std::string& keyPath) const {
    return ini_.ReadSection(keyPath);
}

std::vector<std::string> TUserStore::SubKeyNames(const std::string& keyPath) const {
    std::vector<std::string> names;
    std::string prefix = keyPath + "\\";
    for (const auto& section : ini_.ReadSections()) {
        if (section.size() <= prefix.size() ||
            strncasecmp(section.c_str(), prefix.c_str(), prefix.size()) != 0)
            continue;
        std::string rest = section.substr(prefix.size());
        // Only the first path component after the prefix counts, so "A\B\C" under "A" gives "B".
        // Repeats are dropped by exact comparison.
        std::string child = rest.substr(0, rest.find('\\'));
        if (std::find(names.begin(), names.end(), child) == names.end()) names.push_back(child);
    }
    return names;
}

std::vector<std::string> TUserStore::ReadList(const std::string& keyPath) const {
    std::vector<std::string> items;
    for (int i = 0;; ++i) {
        std::string name = "Item" + std::to_string(i);
        // Reading stops at the first missing index, so Item0, Item1 and Item3 read as two items.
        if (!ini_.ValueExists(keyPath, name)) break;
        items.push_back(ini_.ReadString(keyPath, name, ""));
    }
    return items;
}

void TUserStore::WriteList(const std::string& keyPath, const std::vector<std::string>& items) {
    // Erasing first drops old items beyond the new count. An empty list leaves no section at all.
    ini_.EraseSection(keyPath);
    for (std::size_t i = 0; i < items.size(); ++i)
        ini_.WriteString(keyPath, "Item" + std::to_string(i), items[i]);
}

std::vector<std::string> TUserStore::PushToList(const std::string& keyPath, const std::string& item,
                                                std::size_t maxCount) {
    std::vector<std::string> items = ReadList(keyPath);
    // Every exact copy of item is removed before it goes to the front: ["b","a","c"] pushed with
    // "a" and maxCount 2 becomes ["a","b"]. A maxCount of 0 writes an empty list.
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
    items.insert(items.begin(), item);
    if (items.size() > maxCount) items.resize(maxCount);
    WriteList(keyPath, items);
    return items;
}

}  // namespace velmora
