#include "ui/shell/UGuiRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <functional>
#include <iostream>

#include "app/UApp.h"
#include "app/UIniFile.h"
#include "automation/UBatchFileCreator.h"
#include "automation/UConvertSessionObjectFactory.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/values/UNameList.h"
#include "mysql/connect/UDBLogon.h"
#include "mysql/write/UDBObjectFactory.h"
#include "ui/parts/USourceSetController.h"
#include "ui/shell/ULogonBatchFileCreateDlg.h"
#include "ui/shell/UMainForm.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/wizard/UConvertSessionViewConfiguration.h"
#include "ui/wizard/UConvertWizard.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora {

namespace {

// Set while the window's event loop runs: only then may an error be shown in
// a box. Before it (a failed start-up) and in headless runs nothing of Qt is
// touched and the error goes to standard error.
bool windowRunning = false;

int RunMainWindow(TApp& app) {
    auto* dbApp = dynamic_cast<TDBConvertApp*>(&app);
    auto* factory = dbApp ? dynamic_cast<TDBObjectFactory*>(dbApp->TargetDBFactory) : nullptr;
    if (!factory) {
        std::cerr << "velmora: no database to work on" << std::endl;
        return 1;
    }
    // Qt keeps argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "velmora";
    static char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setDesktopFileName("velmora");
    int code = 0;
    {
        TQtDialogs dialogs;
        TWindowSessionObjectFactory sessions(dialogs);
        sessions.SetContext(&app.Context());
        TMainForm form(*factory, dialogs);
        ConnectWizards(form, sessions, *factory, dialogs);
        form.show();
        windowRunning = true;
        code = QApplication::exec();
        windowRunning = false;
    }
    // The logon keeps its dialog for the next logon; a widget must not
    // outlive the application object.
    factory->GetLogon().FreeDialog();
    return code;
}

}  // namespace

void ConnectWizards(TMainForm& form, TWindowSessionObjectFactory& sessions,
                    TDBObjectFactory& target, TDialogs& dialogs) {
    auto newWizard = [&sessions, &target, &dialogs, &form](const std::string& kind,
                                                           const std::string& storeType) {
        TConvertTypeOptions type;
        type.SetKindName(kind);
        type.SourceStoreType = storeType;
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(type, sessions);
        wizard->ViewConfiguration().Agent().OnMakeBatchFile =
            [&target, &dialogs, &form](const std::string& sessionFile) {
                TLogonBatchFileCreator creator;
                creator.TargetLogonOption = &target.GetLogon().LogonOption();
                ShowBatchDialogFor(creator, sessionFile, dialogs, &form);
            };
        return wizard;
    };
    // An error while a wizard is made or a session loads (a file that is no
    // session, a destination that does not answer) is shown; nothing of it may
    // reach the event loop.
    auto guarded = [&dialogs](const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            dialogs.ShowError(e.what());
        }
    };
    form.Wizards.RunNew = [newWizard, guarded](const std::string& kind,
                                               const std::string& storeType) {
        guarded([&] { newWizard(kind, storeType)->Run(); });
    };
    form.Wizards.RunOnSource = [newWizard, guarded](const std::string& kind,
                                                    const std::string& source,
                                                    const std::string& filter) {
        guarded([&] {
            bool oneFile = kind == TWizardEntry::kOneToOne;
            std::unique_ptr<TConvertWizard> wizard = newWizard(kind, oneFile ? "File" : "");
            PresetWizardSource(*wizard, source, filter);
            wizard->Run();
        });
    };
    form.Wizards.RunSession = [newWizard, guarded](const std::string& kind,
                                                   const std::string& file) {
        // A session of a downloaded file opens on its URL page, which only
        // the wizard for URLs has.
        std::string storeType;
        if (kind == TWizardEntry::kOneToOne)
            storeType = SameTextIgnoringCase(
                            TIniFile(file).ReadString("Load", "SourceStoreType", ""), "Url")
                            ? "Url"
                            : "File";
        guarded([&] {
            CheckHoldsSession(file, "Load");
            newWizard(kind, storeType)->OpenSessionFile(file);
        });
    };
}

// The source a wizard opens with, set as the user would set it on its first
// page: the file (loaded at once) or the folder with its filter.
void PresetWizardSource(TConvertWizard& wizard, const std::string& source,
                        const std::string& filter) {
    if (auto* folder = dynamic_cast<TNTo1Wizard*>(&wizard)) {
        QWidget* page = folder->FolderPage();
        if (auto* box = page->findChild<QComboBox*>("cbbFilter"))
            box->setEditText(QString::fromStdString(filter));
        if (auto* edit = page->findChild<TFileNameEdit*>("edtDataFolder")) {
            edit->SetText(source);
            emit edit->nameEntered();
        }
        return;
    }
    wizard.ViewConfiguration().SourceArea().SetFileName(source);
}

void InstallGuiHooks() {
    RegisterWindowClasses();
    auto& hooks = TAppHooks::Get();
    hooks.ShowError = [](const std::string& message) {
        if (windowRunning)
            QMessageBox::critical(nullptr, "Velmora", QString::fromStdString(message));
        else
            std::cerr << message << std::endl;
    };
    hooks.RunGUI = RunMainWindow;
}

}  // namespace velmora
