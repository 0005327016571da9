#pragma once
// The HTML manual: its pages sit in "help/" next to the executable (the build
// tree) or in "share/doc/velmora/html/" beside the "bin/" it is installed in.

#include <string>

namespace velmora {

// The manual's folder for a program in `programFolder` (default: this
// program's own folder), ending in "/"; empty when no manual is found.
std::string HelpFolder(const std::string& programFolder = "");
// The page's file URL ("file:///.../logon/mysql_logon.html"); empty when the
// manual or the page is missing.
std::string HelpPageUrl(const std::string& page, const std::string& programFolder = "");
// The manual's page for a provider's logon dialog: "logon/" + the provider
// lower-cased ("sql server" as "mssql") + "_logon.html".
std::string LogonHelpPage(const std::string& providerName);
// Opens the page in the user's browser; false (nothing opened) when it is
// missing.
bool ShowHelpPage(const std::string& page);

}  // namespace velmora
