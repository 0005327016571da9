#pragma once
// File and folder helpers shared by every subsystem.

#include <string>

namespace velmora {

// Path of the subfolder `subfolderName` of the per-user settings folder
// ($XDG_CONFIG_HOME, default ~/.config), with a trailing "/". Creates it when
// missing; throws std::runtime_error("Cannot create \"<path>\"") when it cannot.
std::string AppDataFolder(const std::string& subfolderName);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR
// line of ~/.config/user-dirs.dirs, else ~/Documents. Not created here.
std::string DocumentsFolder();

// Creates every missing folder level of path. Returns false when it cannot.
bool ForceFolders(const std::string& path);

// AppDataFolder(subfolderName) + "exception.log".
std::string ExceptionLogPath(const std::string& subfolderName);

// Name of the user's language from the C library's locale (LC_MESSAGES/LANG),
// e.g. "English (United States)" for en_US; "C" locales read as "English".
std::string SystemLanguageName();

// Decimal separator of the user's locale (localeconv after setlocale(LC_ALL, "")).
std::string LocaleDecimalSeparator();

}  // namespace velmora
