// Renders each page of the window layer, filled as a user would see it, into
// PNG files: ui_screenshots FOLDER. Runs under any Qt platform (offscreen in
// scripts/screenshots.sh). With VELMORA_TEST_HTTP_URL set, the URL page shows a
// finished download from that server.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/UConvertTypeOptions.h"
#include "rdf/UFolderChoiceOptions.h"
#include "rdf/URdfSourceOptions.h"
#include "ui/PageFixtures.h"
#include "ui/UFileNameEdit.h"
#include "ui/UFolderChoiceView.h"
#include "ui/UOpenFolderDlg.h"
#include "ui/UOpenRdfDlg.h"
#include "ui/UOpenUrlController.h"
#include "ui/UOpenUrlDlg.h"
#include "ui/URadioGroup.h"
#include "ui/URdfSourceView.h"
#include "ui/UWindowSessionObjectFactory.h"
#include "ui/UiTestSupport.h"

using namespace velmora;

namespace {

const TWizardSteps kOneFileSteps = {{"Url", "Open Url"},
                                    {"Source", "Config Source"},
                                    {"Target", "Set Target"},
                                    {"Summary", "Summary"},
                                    {"Convert", "Convert Data"}};
const TWizardSteps kFolderSteps = {{"Open Source", "Open Source Set"},
                                   {"Source Config", "Config Source"},
                                   {"Target", "Set Target"},
                                   {"Summary", "Summary"},
                                   {"Convert", "Convert Data"}};

bool Save(QWidget& page, const std::filesystem::path& folder, const char* name) {
    page.resize(900, 620);
    page.show();
    QApplication::processEvents();
    std::string file = (folder / name).string();
    bool ok = page.grab().save(QString::fromStdString(file));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots FOLDER\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::string data = std::string(VELMORA_TEST_DATA) + "/ui/people.ttl";
    test::TScriptedDialogs dialogs;
    bool ok = true;

    // The empty base page.
    {
        TWizardDlg page;
        page.SetSteps(kOneFileSteps, 2);
        ok &= Save(page, out, "wizard-page.png");
    }
    // The RDF file page: S-P-O, then Relational on a class.
    for (bool relational : {false, true}) {
        test::RdfPage p;
        p.page.SetSteps(kOneFileSteps, 1);
        p.controller.SetFileName(data);
        if (relational) p.Modes()->Button(1)->click();
        ok &= Save(p.page, out, relational ? "rdf-file-relational.png" : "rdf-file-spo.png");
    }
    // The folder page after a preview, and right after a change (with its hint).
    {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora-shots";
        std::filesystem::create_directories(folder / "sub");
        std::ofstream(folder / "a.ttl");  // empty: not the first file
        std::filesystem::copy_file(data, folder / "b.ttl",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(data, folder / "sub" / "c.ttl",
                                   std::filesystem::copy_options::overwrite_existing);
        test::FolderPage p;
        p.page.SetSteps(kFolderSteps, 0);
        p.page.HideBack();
        p.controller.LoadSessionOptions();
        ok &= Save(p.page, out, "folder-new.png");
        p.Folder()->SetText(folder.string());
        p.Control<QCheckBox>("chkRecursive")->setChecked(true);
        p.Preview();
        ok &= Save(p.page, out, "folder-preview.png");
        p.Control<QComboBox>("cbbFilter")->setCurrentIndex(1);
        ok &= Save(p.page, out, "folder-changed.png");
        std::filesystem::remove_all(folder);
    }
    // The URL page: the proposed name, then a finished download when a server is given.
    {
        TOpenUrlDlg page(dialogs, "Rdf");
        page.SetSteps(kOneFileSteps, 0);
        page.HideBack();
        const char* server = std::getenv("VELMORA_TEST_HTTP_URL");
        std::string base = server ? server : "http://127.0.0.1:8080";
        page.Controller().SetUrl(base + "/files/download/people.nt?x=1");
        ok &= Save(page, out, "url-proposed.png");
        if (server) {
            page.Controller().SetUrl(base + "/files/download/people.nt");
            page.Controller().SaveFile();
            test::ProcessUntil([&] { return !page.Controller().IsDownloading(); });
            QApplication::processEvents();
            ok &= Save(page, out, "url-downloaded.png");
        }
    }
    return ok ? 0 : 1;
}
