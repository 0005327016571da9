/*
 * Builds the text of the about dialog: a version line from a build-time macro and one line per
 * library from a fixed table. The constructor shows both on the generated form and makes its OK
 * button accept the dialog.
 */
#include "ui/shell/UAboutDlg.h"

#include <Qsci/qsciglobal.h>
#include <curl/curl.h>
#include <libssh/libssh.h>
#include <libxml/xmlversion.h>
#include <mysql.h>
#include <sqlite3.h>

#include <QtGlobal>

#include "ui_UAboutDlg.h"

namespace velmora {

std::string TAboutDlg::VersionText() {
    return std::string("Version ") + VELMORA_VERSION;
}

std::string TAboutDlg::LicenceText() {
    struct Library {
        std::string name, version, licence;
    };
    // Qt, the MariaDB connector, SQLite, libcurl and libssh report their version at run time;
    // QScintilla and libxml2 take theirs from their headers at build time; the last four have
    // none.
    const Library libraries[] = {
        {"Qt", qVersion(), "GNU LGPL 3.0"},
        {"QScintilla", QSCINTILLA_VERSION_STR, "GNU GPL 3.0"},
        {"MariaDB Connector/C", mysql_get_client_info(), "GNU LGPL 2.1"},
        {"SQLite", sqlite3_libversion(), "public domain"},
        {"libxml2", LIBXML_DOTTED_VERSION, "MIT"},
        {"libcurl", curl_version_info(CURLVERSION_NOW)->version, "curl (MIT/X style)"},
        {"libssh", ssh_version(0), "GNU LGPL 2.1"},
        {"PCRE2", "", "BSD 3-Clause"},
        {"Nettle", "", "GNU LGPL 3.0 or GNU GPL 2.0"},
        {"RapidJSON", "", "MIT"},
        {"{fmt}", "", "MIT"},
    };
    std::string text;
    for (const Library& library : libraries) {
        text += library.name;
        // An empty version drops its space too, so the "{fmt}" entry becomes "{fmt} - MIT".
        if (!library.version.empty()) text += " " + library.version;
        text += " - " + library.licence + "\n";
    }
    return text;
}

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutDlg>()) {
    ui_->setupUi(this);
    ui_->lblVersion->setText(QString::fromStdString(VersionText()));
    ui_->memLicences->setPlainText(QString::fromStdString(LicenceText()));
    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutDlg::~TAboutDlg() = default;

}  // namespace velmora
