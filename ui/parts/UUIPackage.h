#pragma once
// UI packages: each part of a session finds its controls by name on the page
// that hosts it. A required control that is missing raises "Can not find '" +
// name + "' in '" + page name + "'" (a control of the wrong kind counts as
// missing); an optional one is left null. Packages own no controls: the
// pages do.

#include <QWidget>
#include <memory>
#include <string>

#include "app/UClassRegistry.h"

class QAbstractButton;
class QComboBox;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QTableWidget;

namespace velmora {

class TConvertTypeOptions;
class TFileNameEdit;
class TRadioGroup;
class TPartServices;

// The control named `name` on page, of type T; null when there is none.
template <class T>
T* FindOptionalControl(QWidget* page, const char* name) {
    return page ? page->findChild<T*>(name) : nullptr;
}
// As FindOptionalControl, raising the "Can not find" error when there is none.
QObject* RequireControlObject(QObject* found, QWidget* page, const char* name);
template <class T>
T* FindRequiredControl(QWidget* page, const char* name) {
    return static_cast<T*>(RequireControlObject(FindOptionalControl<T>(page, name), page, name));
}
// The same, into a package's field.
template <class T>
void BindRequired(QWidget* page, T*& field, const char* name) {
    field = FindRequiredControl<T>(page, name);
}
template <class T>
void BindOptional(QWidget* page, T*& field, const char* name) {
    field = FindOptionalControl<T>(page, name);
}

class TUIPackage : public TObject {
public:
    // Finds the package's controls on page (not owned; must outlive the
    // package's users). The base finds nothing.
    virtual void FindControls(QWidget* page) { Page = page; }

    QWidget* Page = nullptr;  // the page last searched; not owned
};

// An empty part, for a part a kind does not have.
class TPartUIPackage : public TUIPackage {};

class TConvertRowsSelectUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QLabel* lblSkipRows = nullptr;
};

class TConvertMiscUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QSpinBox* edtErrorsToAllow = nullptr;
    TFileNameEdit* edtLogFile = nullptr;
};

class TOutputUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QPlainTextEdit* memOutput = nullptr;
};

class TConvertExecuteUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    TOutputUIPackage Output;
    QAbstractButton* btnView = nullptr;
};

// The per-item progress of a run over many files: a grid of items...
class TGridBatchUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QTableWidget* grdTables = nullptr;
};

// ... or a second progress bar with its labels.
class TProgressBatchUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QLabel* lblBatchPercent = nullptr;
};

class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    // The execution controls, then the grid part when the page has
    // "grdTables", else the progress part.
    void FindControls(QWidget* page) override;
    std::unique_ptr<TPartUIPackage> Batch;  // a TGridBatchUIPackage or TProgressBatchUIPackage
    QTableWidget* grdFiles = nullptr;       // optional: the files and their state
};

class TFieldMapUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QCheckBox* cbMapColumns = nullptr;  // optional
    QTableWidget* grdFields = nullptr;
    QAbstractButton* btnSelectAll = nullptr;
    QAbstractButton* btnSelectNone = nullptr;
};

class TDestSchemaUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QLabel* lblDestSchema = nullptr;
    QComboBox* cbbDestSchema = nullptr;
    QTableWidget* grdTableList = nullptr;  // optional
};

class TDestTableUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    QComboBox* cbbDestTable = nullptr;
    QAbstractButton* btnNewTable = nullptr;
    QAbstractButton* btnRefreshTables = nullptr;
    QComboBox* cbbLoadType = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QComboBox* cbbUpdateKey = nullptr;
    TRadioGroup* rgSaveTo = nullptr;
    QLabel* lblSqlFile = nullptr;
    TFileNameEdit* edtSqlFile = nullptr;
    QComboBox* cbbEncoding = nullptr;
    QAbstractButton* btnShowTableData = nullptr;   // optional
    QAbstractButton* btnShowTableCount = nullptr;  // optional
};

// Both destination parts, on the same page.
class TTableDestUIPackage : public TPartUIPackage {
public:
    void FindControls(QWidget* page) override;
    TDestSchemaUIPackage Schema;
    TDestTableUIPackage Table;
};

// Base of the source parts.
class TSourceUIPackage : public TPartUIPackage {
public:
    std::string SetType = "SetType1To1";
};

// The source area of a many-files kind: the folder choice part and, for file
// sources, the source part of the first file.
class TNItemSourceSetUIPackage : public TPartUIPackage {
public:
    // Creates both parts through services (not kept).
    TNItemSourceSetUIPackage(const std::string& sourceType, const std::string& setType,
                             TPartServices& services);
    // Both parts on one page.
    void FindControls(QWidget* page) override;

    std::unique_ptr<TUIPackage> Choice;
    std::unique_ptr<TSourceUIPackage> Source;  // null for sources that are not files
};

class TNullItemMapUIPackage : public TPartUIPackage {};

// The eight parts of a session's pages.
class TConvertUIPackage : public TUIPackage {
public:
    // The rows selection and miscellaneous parts, which every kind shares; the
    // window's session object factory adds the parts of the kind.
    TConvertUIPackage();
    ~TConvertUIPackage() override;
    // Every part, in that order, on one page (the wizards give each part its own).
    void FindControls(QWidget* page) override;

    std::unique_ptr<TUIPackage> SourceArea;
    std::unique_ptr<TUIPackage> DestArea;
    std::unique_ptr<TUIPackage> ItemMap;
    std::unique_ptr<TUIPackage> FieldMap;
    std::unique_ptr<TUIPackage> Preview;
    std::unique_ptr<TConvertRowsSelectUIPackage> RowsSelect;
    std::unique_ptr<TUIPackage> Execute;
    std::unique_ptr<TConvertMiscUIPackage> Misc;
};

}  // namespace velmora
