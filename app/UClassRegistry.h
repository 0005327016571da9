#pragma once
// Creation of kind-specific classes by qualified name ("UMysqlWriter.TMysqlWriter").
//
// Every class created through the registry derives from TObject, so the created
// object's real type can be named in error messages.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace velmora {

class TObject {
public:
    virtual ~TObject() = default;
    // The class name without namespace, e.g. "TMysqlWriter".
    virtual std::string ClassName() const;
};

// Demangled type name without namespace qualifiers ("TMysqlWriter").
std::string TypeDisplayName(const std::type_info& type);

// "U" + kind + role + "." + "T" + kind + role.
std::string KindClassName(const std::string& kindWord, const std::string& roleWord);

// Kind word from a provider name, by case-insensitive containment in this order:
// "postgres" -> "Postgres", "sql server" -> "MsSql", "mysql" -> "Mysql",
// "sqlite" -> "Sqlite", "dbf" -> "DBF", else the provider name itself.
std::string KindWordOfProvider(const std::string& providerName);

class TClassRegistry {
public:
    using Constructor = std::function<std::unique_ptr<TObject>()>;

    // Registers (or replaces) the constructor for a qualified name.
    static void Register(const std::string& qualifiedName, Constructor ctor);
    template <class T>
    static void Register(const std::string& qualifiedName) {
        Register(qualifiedName, [] { return std::unique_ptr<TObject>(new T()); });
    }
    static bool IsRegistered(const std::string& qualifiedName);

    // New object; throws std::runtime_error("Can not find class type: " + name),
    // which is also logged on "Global" at error level.
    static std::unique_ptr<TObject> CreateByName(const std::string& qualifiedName);

    // As CreateByName, checked against T: throws "Cast Error: TObject to <T>,
    // Real type: <created>" when the object is not a T. `genericType` is the
    // type the registry hands out ("TObject", or "TComponent" for forms).
    template <class T>
    static std::unique_ptr<T> CreateAs(const std::string& qualifiedName,
                                       const std::string& genericType = "TObject") {
        std::unique_ptr<TObject> obj = CreateByName(qualifiedName);
        if (auto* typed = dynamic_cast<T*>(obj.get())) {
            obj.release();
            return std::unique_ptr<T>(typed);
        }
        throw std::runtime_error("Cast Error: " + genericType + " to " +
                                 TypeDisplayName(typeid(T)) + ", Real type: " + obj->ClassName());
    }
};

}  // namespace velmora
