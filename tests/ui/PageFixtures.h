#pragma once
// The source pages as the wizards wire them: the page, its UI package, a model
// and the controller, with the dialogs answered from a script. Helpers act on
// the controls as a user would.

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "rdf/sources/UFolderChoiceOptions.h"
#include "rdf/sources/URdfSourceOptions.h"
#include "ui/UiTestSupport.h"
#include "ui/parts/UFolderChoiceView.h"
#include "ui/parts/URdfSourceView.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"
#include "ui/wizard/UOpenFolderDlg.h"
#include "ui/wizard/UOpenRdfDlg.h"
#include "ui/wizard/UWindowSessionObjectFactory.h"

namespace velmora::test {

// The RDF file page.
struct RdfPage {
    explicit RdfPage(const std::string& setType = "SetType1To1") : factory(dialogs) {
        package.SetType = setType;
        package.FindControls(&page);
        controller.Services = &factory;
        controller.SetOptions(&options);
        controller.Init(&package);
        controller.OnChange = [this](QObject*) { ++changes; };
    }
    TFileNameEdit* FileEdit() const { return page.findChild<TFileNameEdit*>("edtDataFile"); }
    TRadioGroup* Modes() const { return page.findChild<TRadioGroup*>("rgDataViewAs"); }
    QComboBox* Classes() const { return page.findChild<QComboBox*>("cbbRdfClassType"); }
    QTableWidget* Grid() const { return page.findChild<QTableWidget*>("grdData"); }
    QPlainTextEdit* Preview() const { return page.findChild<QPlainTextEdit*>("edtFileData"); }
    TRdfSourceView& View() const { return *controller.RdfView(); }
    // The user picks the file with the browse button.
    void Choose(const std::string& file) {
        dialogs.Names.push_back(file);
        FileEdit()->Browse();
    }
    std::string Cell(int row, int column) const {
        QTableWidgetItem* item = Grid()->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }

    TScriptedDialogs dialogs;
    TWindowSessionObjectFactory factory;
    TOpenRdfDlg page;
    TRdfSourceUIPackage package;
    TRdfSourceOptions options;
    TRdfSourceController controller;
    int changes = 0;
};

// The folder page, offering the factory's filter patterns.
struct FolderPage {
    FolderPage() : factory(dialogs) {
        page.SetFilterItems(kFolderFilterItems);
        package.FindControls(&page);
        controller.Services = &factory;
        controller.SetOptions(&options);
        controller.Init(&package);
        controller.OnChange = [this](QObject*) { ++changes; };
    }
    template <class T>
    T* Control(const char* name) const {
        return page.findChild<T*>(name);
    }
    TFileNameEdit* Folder() const { return Control<TFileNameEdit>("edtDataFolder"); }
    TFileNameEdit* MoveTo() const { return Control<TFileNameEdit>("edtMoveToFolder"); }
    std::string Text(const char* label) const {
        return Control<QLabel>(label)->text().toStdString();
    }
    // The user chooses a folder with an edit's browse button.
    void Choose(TFileNameEdit* edit, const std::string& folder) {
        dialogs.Names.push_back(folder);
        edit->Browse();
    }
    void Preview() { Control<QPushButton>("btnPreview")->click(); }
    TFolderChoiceView& View() const { return *controller.FolderView(); }

    TScriptedDialogs dialogs;
    TWindowSessionObjectFactory factory;
    TOpenFolderDlg page;
    TFolderChoiceUIPackage package;
    TFolderChoiceOptions options;
    TFolderChoiceController controller;
    int changes = 0;
};

}  // namespace velmora::test
