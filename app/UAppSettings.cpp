/*
 * Loads and saves the process-wide settings. The config.ini values are read or written through a
 * new TIniFile for each call, in the per-user data folder. NotShowLaunch lives in the user store
 * instead. LoadAllSettings reads all four groups in a fixed order.
 */
#include "UAppSettings.h"

#include <strings.h>

#include "app/UIniFile.h"
#include "app/UUserStore.h"
#include "text/UFileUtil.h"

namespace velmora {

std::string TDBImportSettings::DefaultFieldType;
bool TDBImportSettings::RaiseServerMaxAllowedPacket = false;
int TDBReadSettings::ReadBuffer = 50;
bool TDBExportSettings::NotCreateEmptyExportFile = false;
bool TAppSettings::NotShowLaunch = false;

std::string SettingsFileName() {
    return AppDataFolder("Velmora") + "config.ini";
}

void TDBImportSettings::Load() {
    TIniFile ini(SettingsFileName());
    DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    RaiseServerMaxAllowedPacket = ini.ReadBool("DBImport", "RaiseServerMaxAllowedPacket", false);
}

void TDBImportSettings::Save() {
    TIniFile ini(SettingsFileName());
    // Only DefaultFieldType is written here; RaiseServerMaxAllowedPacket is only read.
    ini.WriteString("DBImport", "DefaultFieldType", DefaultFieldType);
}

void TDBReadSettings::Load() {
    TIniFile ini(SettingsFileName());
    std::int64_t v = ini.ReadInteger("DBRead", "ReadBuffer", 50);
    // A result of 50, whether stored or the default for an absent key, falls back to the Unload
    // section. So DBRead ReadBuffer=50 cannot override a different Unload value.
    if (v == 50) v = ini.ReadInteger("Unload", "ReadBuffer", 50);
    // Values outside the 32-bit range become 50 rather than being truncated.
    ReadBuffer = (v < INT32_MIN || v > INT32_MAX) ? 50 : static_cast<int>(v);
}

int TDBReadSettings::EffectiveReadBuffer() {
    // E.g. 0 or 70000 give 50, while 200 is used as is.
    return (ReadBuffer < 1 || ReadBuffer > 65535) ? 50 : ReadBuffer;
}

void TDBExportSettings::Load() {
    TIniFile ini(SettingsFileName());
    NotCreateEmptyExportFile = ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
}

bool TAppSettings::ParseBoolText(const std::string& text, bool defaultValue) {
    if (strcasecmp(text.c_str(), "true") == 0) return true;
    if (strcasecmp(text.c_str(), "false") == 0) return false;
    std::int64_t v;
    // Any other integer text is true when non-zero, so "-1" and "2" are true; text that does not
    // parse gives defaultValue.
    if (TIniFile::TryParseInteger(text, v)) return v != 0;
    return defaultValue;
}

void TAppSettings::Load() {
    TUserStore store = TUserStore::Default();
    // A missing value is created empty so the key exists from then on; empty text would parse to
    // the default false anyway.
    if (!store.ValueExists(TUserStore::kRootKey, "NotShowLaunch")) {
        store.WriteString(TUserStore::kRootKey, "NotShowLaunch", "");
        NotShowLaunch = false;
        return;
    }
    NotShowLaunch =
        ParseBoolText(store.ReadString(TUserStore::kRootKey, "NotShowLaunch", ""), false);
}

void TAppSettings::Save() {
    TUserStore store = TUserStore::Default();
    // Stored as "-1" or "0", which ParseBoolText reads back as true or false.
    store.WriteString(TUserStore::kRootKey, "NotShowLaunch", NotShowLaunch ? "-1" : "0");
}

void LoadAllSettings() {
    TDBImportSettings::Load();
    TDBReadSettings::Load();
    TDBExportSettings::Load();
    TAppSettings::Load();
}

}  // namespace velmora
