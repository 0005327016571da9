#pragma once
// One table of session keys per option model, which drives its saving, loading
// and comparing, so that the three can never disagree about a key.
//
//   static const TModelKey<TConvertMiscOptions> keys[] = {
//       IntKey("ErrorsToAllow", &TConvertMiscOptions::ErrorsToAllow, 50),
//       TextKey("LogFile", &TConvertMiscOptions::LogFile, ""),
//   };
//
// The last argument is the value a key takes when it is absent from the file
// (or empty); it may differ from the field's initial value, which is what a new
// session starts with. A number key whose text is not a whole number, or is
// below the key's minimum, fails the load with TSessionFileError: a session
// that says ErrorsToAllow=-5 or LoadRows=abc is refused, not run with a
// default the user never chose.

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "app/UIniFile.h"
#include "engine/values/UConvertError.h"

namespace velmora {

template <class Model>
struct TModelKey {
    const char* Name;
    std::variant<std::string Model::*, int Model::*, bool Model::*> Field;
    std::variant<const char*, int, bool> Absent;
    int Minimum = INT32_MIN;  // number keys: the smallest value taken
};

// The whole number of `key`, `absent` when the key is missing or empty;
// TSessionFileError naming the file, key and value when the text is not a
// whole number in the int range or is below `minimum`.
inline int ReadSessionNumber(const TIniFile& ini, const std::string& file,
                             const std::string& section, const std::string& key, int absent,
                             int minimum = INT32_MIN) {
    std::string text = ini.ReadString(section, key, "");
    if (text.find_first_not_of(" \t") == std::string::npos) return absent;
    std::int64_t v = 0;
    if (!TIniFile::TryParseInteger(text, v) || v < INT32_MIN || v > INT32_MAX)
        throw TSessionFileError::BadValue(file, key, text, "is not a whole number");
    if (v < minimum)
        throw TSessionFileError::BadValue(file, key, text, "is below " + std::to_string(minimum));
    return static_cast<int>(v);
}

template <class Model>
TModelKey<Model> TextKey(const char* name, std::string Model::*field, const char* absent) {
    return {name, field, absent};
}
template <class Model>
TModelKey<Model> IntKey(const char* name, int Model::*field, int absent, int minimum = INT32_MIN) {
    return {name, field, absent, minimum};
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
            model.*(*number) = ReadSessionNumber(ini, file, section, key.Name,
                                                 std::get<int>(key.Absent), key.Minimum);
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
