#pragma once
// Small persistent application settings, read once at process start and kept
// in process-wide variables.
//
//   config.ini "DBImport"/"DefaultFieldType"          text, default empty
//   config.ini "DBRead"/"ReadBuffer"                   integer, default 50; when 50
//                                                      (or absent) "Unload"/"ReadBuffer"
//   config.ini "DBExport"/"NotCreateEmptyExportFile"   boolean, default false
//   config.ini "DBImport"/"RaiseServerMaxAllowedPacket" boolean, default false
//   user store "Software\Keltavo\Velmora" "NotShowLaunch"  "-1"/"0", absent = false

#include <string>

namespace velmora {

// "config.ini" in the settings folder (created when missing).
std::string SettingsFileName();

class TDBImportSettings {
public:
    static void Load();
    static void Save();
    static std::string
        DefaultFieldType;  // destination type for string columns; empty = normal mapping
    // A logon raises the server's global max_allowed_packet (as imports once
    // did) instead of leaving the server's settings alone.
    static bool RaiseServerMaxAllowedPacket;
};

class TDBReadSettings {
public:
    static void Load();
    static int ReadBuffer;  // as read
    // ReadBuffer as used: a value below 1 or above 65535 is replaced by 50.
    static int EffectiveReadBuffer();
};

class TDBExportSettings {
public:
    static void Load();
    static bool NotCreateEmptyExportFile;  // no file is left behind by an export of no rows
};

class TAppSettings {
public:
    static void Load();
    static void Save();
    static bool NotShowLaunch;  // the launch dialog is not shown at window start

    // Boolean text as the store keeps it: "-1", "0", other integers, "True", "False".
    static bool ParseBoolText(const std::string& text, bool defaultValue);
};

// Loads all four; used at process start.
void LoadAllSettings();

}  // namespace velmora
