#pragma once
// One table of session keys per option model, which drives its saving, loading
// and comparing, so that the three can never disagree about a key.
//
//   static const TModelKey<TConvertMiscOptions> keys[] = {
//       IntKey("ErrorsToAllow", &TConvertMiscOptions::ErrorsToAllow, 50),
//       TextKey("LogFile", &TConvertMiscOptions::LogFile, ""),
//   };
//
// The last argument is the value a key takes when it is absent from the file (or,
// for numbers, not an integer); it may differ from the field's initial value,
// which is what a new session starts with.

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "app/UIniFile.h"

namespace velmora {

template <class Model>
struct TModelKey {
    const char* Name;
    std::variant<std::string Model::*, int Model::*, bool Model::*> Field;
    std::variant<const char*, int, bool> Absent;
};

template <class Model>
TModelKey<Model> TextKey(const char* name, std::string Model::*field, const char* absent) {
    return {name, field, absent};
}
template <class Model>
TModelKey<Model> IntKey(const char* name, int Model::*field, int absent) {
    return {name, field, absent};
}
template <class Model>
TModelKey<Model> BoolKey(const char* name, bool Model::*field, bool absent) {
    return {name, field, absent};
}

// Writes every key in table order: texts as they are, integers in decimal,
// booleans as "1"/"0".
template <class Model>
void SaveModelKeys(const Model& model, std::span<const TModelKey<Model>> keys,
                   const std::string& file, const std::string& section) {
    TIniFile ini(file);
    for (const auto& key : keys) {
        if (auto* text = std::get_if<std::string Model::*>(&key.Field))
            ini.WriteString(section, key.Name, model.*(*text));
        else if (auto* number = std::get_if<int Model::*>(&key.Field))
            ini.WriteInteger(section, key.Name, model.*(*number));
        else
            ini.WriteBool(section, key.Name, model.*std::get<bool Model::*>(key.Field));
    }
}

template <class Model>
void LoadModelKeys(Model& model, std::span<const TModelKey<Model>> keys, const std::string& file,
                   const std::string& section) {
    TIniFile ini(file);
    for (const auto& key : keys) {
        if (auto* text = std::get_if<std::string Model::*>(&key.Field)) {
            model.*(*text) = ini.ReadString(section, key.Name, std::get<const char*>(key.Absent));
        } else if (auto* number = std::get_if<int Model::*>(&key.Field)) {
            int absent = std::get<int>(key.Absent);
            std::int64_t v = ini.ReadInteger(section, key.Name, absent);
            model.*(*number) = (v < INT32_MIN || v > INT32_MAX) ? absent : static_cast<int>(v);
        } else {
            model.*std::get<bool Model::*>(key.Field) =
                ini.ReadBool(section, key.Name, std::get<bool>(key.Absent));
        }
    }
}

// True when every field of the table holds the same value in both models.
template <class Model>
bool ModelKeysEqual(const Model& a, const Model& b, std::span<const TModelKey<Model>> keys) {
    for (const auto& key : keys) {
        bool same = std::visit([&](auto field) { return a.*field == b.*field; }, key.Field);
        if (!same) return false;
    }
    return true;
}

}  // namespace velmora
