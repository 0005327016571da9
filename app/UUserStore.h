#pragma once
// The per-user key-value store that stands in for the current user's registry
// hive: one file ("registry.ini" in the settings folder), a section per key path
// ("Software\Keltavo\Velmora\Recent"), text and integer values, and ordered
// most-recently-used lists. Every change is written at once, atomically, under
// a lock that other processes writing the store respect; the file is readable
// by its owner only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/UIniFile.h"

namespace velmora {

class TUserStore {
public:
    static constexpr const char* kRootKey = "Software\\Keltavo\\Velmora";

    // Opens (or prepares to create) the store file.
    explicit TUserStore(std::string fileName);

    // The store in the settings folder; the file name follows $XDG_CONFIG_HOME at
    // the time of the call, so tests can point it elsewhere.
    static TUserStore Default();
    static std::string DefaultFileName();

    bool KeyExists(const std::string& keyPath) const;
    bool ValueExists(const std::string& keyPath, const std::string& name) const;
    std::string ReadString(const std::string& keyPath, const std::string& name,
                           const std::string& defaultValue = "") const;
    std::int32_t ReadInteger(const std::string& keyPath, const std::string& name,
                             std::int32_t defaultValue = 0) const;
    void WriteString(const std::string& keyPath, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& keyPath, const std::string& name, std::int32_t value);
    void DeleteValue(const std::string& keyPath, const std::string& name);
    // Deletes the key and every key below it.
    void DeleteKey(const std::string& keyPath);
    std::vector<std::string> ValueNames(const std::string& keyPath) const;
    // Names of the direct sub-keys of keyPath, in order of creation.
    std::vector<std::string> SubKeyNames(const std::string& keyPath) const;

    // Most-recently-used list kept as values "Item0".."ItemN" (newest first).
    std::vector<std::string> ReadList(const std::string& keyPath) const;
    void WriteList(const std::string& keyPath, const std::vector<std::string>& items);
    // Moves (or inserts) item to the front, compares case-sensitively, keeps at
    // most maxCount entries. Returns the new list.
    std::vector<std::string> PushToList(const std::string& keyPath, const std::string& item,
                                        std::size_t maxCount);

    void Reload() { ini_.Reload(); }

private:
    TIniFile ini_;
};

}  // namespace velmora
