/*
 * Maps qualified class names to constructors so kind-specific classes can be created by name, and
 * derives short readable class names from RTTI for messages. A name is built by KindClassName from
 * a kind word, often from KindWordOfProvider, plus a role word, and is then looked up in the
 * registry.
 */
#include "UClassRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "log/ULog.h"
#include "text/UStringUtil.h"

namespace velmora {

namespace {

// A function-local static, so registrations made from other static initialisers find the map
// already constructed.
std::map<std::string, TClassRegistry::Constructor>& Registry() {
    static std::map<std::string, TClassRegistry::Constructor> registry;
    return registry;
}

}  // namespace

std::string TypeDisplayName(const std::type_info& type) {
    // Demangled once per type: the log names the classes of every item.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    // The cache is shared between threads, so every lookup and insert happens under the mutex.
    std::lock_guard<std::mutex> lock(mutex);
    auto known = names.find(type);
    if (known != names.end()) return known->second;
    int status = 0;
    // __cxa_demangle returns malloc'd memory and status 0 on success; on failure the mangled name
    // is used. Passing null to free does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Messages name the class alone, as the class registry's users know it.
    if (name.find('<') == std::string::npos) {
        std::size_t colon = name.rfind("::");
        if (colon != std::string::npos) name.erase(0, colon + 2);
    }
    names.emplace(type, name);
    return name;
}

std::string TObject::ClassName() const {
    return TypeDisplayName(typeid(*this));
}

std::string KindClassName(const std::string& kindWord, const std::string& roleWord) {
    // E.g. kind "Mysql" with role "Writer" gives "UMysqlWriter.TMysqlWriter".
    return "U" + kindWord + roleWord + ".T" + kindWord + roleWord;
}

std::string KindWordOfProvider(const std::string& providerName) {
    // Matches are tried in order, so a provider name containing two keywords takes the first; e.g.
    // "MySQL over Postgres" gives Postgres.
    std::string p = LowerText(providerName);
    if (p.find("postgres") != std::string::npos) return "Postgres";
    if (p.find("sql server") != std::string::npos) return "MsSql";
    if (p.find("mysql") != std::string::npos) return "Mysql";
    if (p.find("sqlite") != std::string::npos) return "Sqlite";
    if (p.find("dbf") != std::string::npos) return "DBF";
    return providerName;
}

void TClassRegistry::Register(const std::string& qualifiedName, Constructor ctor) {
    // operator[] replaces any constructor already registered under the same name.
    Registry()[qualifiedName] = std::move(ctor);
}

bool TClassRegistry::IsRegistered(const std::string& qualifiedName) {
    return Registry().count(qualifiedName) != 0;
}

std::unique_ptr<TObject> TClassRegistry::CreateByName(const std::string& qualifiedName) {
    auto it = Registry().find(qualifiedName);
    if (it == Registry().end()) {
        std::string message = "Can not find class type: " + qualifiedName;
        // Logged before throwing, so the failure is recorded even if the caller swallows the
        // exception.
        TLog::Global().Error(message);
        throw std::runtime_error(message);
    }
    return it->second();
}

}  // namespace velmora
