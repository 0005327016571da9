/*
 * Locates per-user folders on a Linux-style desktop and reads language and number settings from
 * the environment. Configuration paths follow XDG_CONFIG_HOME, falling back to $HOME/.config, with
 * /tmp standing in for a missing HOME. AppDataFolder creates its folder and throws if it cannot,
 * and ExceptionLogPath builds on it. DocumentsFolder and SystemLanguageName look at environment
 * variables first and fall back to the user-dirs file and to English. The folders returned by
 * AppDataFolder and DocumentsFolder end with a slash.
 */
#include "UFileUtil.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    return home && *home ? home : "/tmp";
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    return HomeFolder() + "/.config";
}

std::string WithSlash(std::string path) {
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

bool ForceFolders(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // Errors from creation are ignored; the result depends only on whether a directory exists
    // afterwards, so a folder that already exists gives true.
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::string AppDataFolder(const std::string& subfolderName) {
    // Example: with XDG_CONFIG_HOME unset, HOME "/home/u" and subfolder "app", the result is
    // "/home/u/.config/app/".
    std::string folder = WithSlash(WithSlash(ConfigHome()) + subfolderName);
    if (!ForceFolders(folder)) throw std::runtime_error("Cannot create \"" + folder + "\"");
    return folder;
}

std::string DocumentsFolder() {
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    if (xdg && *xdg) return WithSlash(xdg);
    std::ifstream dirs(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // Only lines that start with the key count; commented lines start with '#' and are
        // skipped.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: "$HOME/Docs" becomes HOME followed by "/Docs", and
        // other variables are left as written.
        if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
        // A line with an empty value is skipped, and the search goes on to later lines.
        if (!value.empty()) return WithSlash(value);
    }
    return HomeFolder() + "/Documents/";
}

std::string ExceptionLogPath(const std::string& subfolderName) {
    return AppDataFolder(subfolderName) + "exception.log";
}

std::string SystemLanguageName() {
    static const std::map<std::string, std::string> languages = {
        {"en", "English"}, {"de", "German"},   {"fr", "French"},    {"es", "Spanish"},
        {"it", "Italian"}, {"nl", "Dutch"},    {"pt", "Portuguese"}, {"ru", "Russian"},
        {"pl", "Polish"},  {"sv", "Swedish"},  {"fi", "Finnish"},   {"da", "Danish"},
        {"nb", "Norwegian"}, {"cs", "Czech"},  {"hu", "Hungarian"}, {"tr", "Turkish"},
        {"ja", "Japanese"}, {"zh", "Chinese"}, {"ko", "Korean"},    {"el", "Greek"},
    };
    std::string locale;
    // The first non-empty variable among LC_ALL, LC_MESSAGES and LANG wins.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return "English";
    // Example: "de_AT.UTF-8" gives code "de" and region "AT", so the result is "German (AT)";
    // without a '.' or '@' the region runs to the end, so "pt_BR" gives "Portuguese (BR)".
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    std::string region;
    std::size_t us = locale.find('_');
    if (us != std::string::npos) region = locale.substr(us + 1, locale.find_first_of(".@", us) - us - 1);
    auto it = languages.find(code);
    // A code missing from the table is returned as it is, for example "xx".
    std::string name = it != languages.end() ? it->second : code;
    if (!region.empty()) name += " (" + region + ")";
    return name;
}

std::string LocaleDecimalSeparator() {
    // The empty name adopts the locale from the environment, so that localeconv reports the user's
    // separator.
    std::setlocale(LC_NUMERIC, "");
    const std::lconv* lc = std::localeconv();
    // Falls back to "." when the locale gives no decimal point.
    std::string sep = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    // Parsing elsewhere never relies on the global locale; restore the neutral one.
    std::setlocale(LC_NUMERIC, "C");
    return sep;
}

}  // namespace velmora
