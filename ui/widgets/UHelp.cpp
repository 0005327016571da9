/*
 * Finds the HTML manual on disk and opens its pages. HelpFolder probes two folders relative to the
 * program's folder. HelpPageUrl checks that the page exists there and makes a file URL of it.
 * ShowHelpPage hands that URL to the desktop's browser.
 */
#include "ui/widgets/UHelp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "engine/values/UConvertUtil.h"

namespace velmora {

std::string HelpFolder(const std::string& programFolder) {
    std::filesystem::path bin = programFolder.empty()
                                    ? QCoreApplication::applicationDirPath().toStdString()
                                    : programFolder;
    // The build-tree folder is tried first, and the first folder that holds index.html wins.
    for (const auto& candidate :
         {bin / "help", bin / ".." / "share" / "doc" / "velmora" / "html"}) {
        // With the error_code overloads, a missing or unreadable path counts as not found instead
        // of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate / "index.html", ec))
            return std::filesystem::weakly_canonical(candidate, ec).string() + "/";
    }
    return {};
}

std::string HelpPageUrl(const std::string& page, const std::string& programFolder) {
    std::string folder = HelpFolder(programFolder);
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(folder + page, ec)) return {};
    return QUrl::fromLocalFile(QString::fromStdString(folder + page)).toString().toStdString();
}

std::string LogonHelpPage(const std::string& providerName) {
    std::string provider = LowerText(providerName);
    // For example, "SQL Server" gives "logon/mssql_logon.html".
    if (provider == "sql server") provider = "mssql";
    return "logon/" + provider + "_logon.html";
}

bool ShowHelpPage(const std::string& page) {
    std::string url = HelpPageUrl(page);
    return !url.empty() && QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace velmora
