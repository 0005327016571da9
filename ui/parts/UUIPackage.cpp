/*
 * Binds each session part's controls to the widgets of the page that hosts it. Every FindControls
 * first records the page, then looks each control up by object name and type. Required controls go
 * through RequireControlObject, which throws a TConvertError when the lookup fails; optional ones
 * stay null. Composite packages pass the same page on to their sub-packages. TConvertUIPackage
 * walks all eight parts in a fixed order, so the first missing required control stops the walk and
 * leaves the later parts unbound.
 */
#include "ui/parts/UUIPackage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>

#include "automation/UConvertSessionObjectFactory.h"
#include "engine/session/UConvertTypeOptions.h"
#include "engine/values/UConvertError.h"
#include "ui/parts/UPartServices.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui/widgets/URadioGroup.h"

namespace velmora {

// Returns found unchanged so FindRequiredControl can cast it back to its type; with a null page
// the message ends in empty quotes, e.g. "Can not find 'grdFields' in ''".
QObject* RequireControlObject(QObject* found, QWidget* page, const char* name) {
    if (!found)
        throw TConvertError(std::string("Can not find '") + name + "' in '" +
                            (page ? page->objectName().toStdString() : std::string()) + "'");
    return found;
}

void TConvertRowsSelectUIPackage::FindControls(QWidget* page) {
    // Page is set before any lookup, so it still names the page searched when a required control
    // below throws.
    Page = page;
    BindRequired(page, cbbConvertRows, "cbbConvertRows");
    BindRequired(page, edtConvertRows, "edtConvertRows");
    BindRequired(page, edtSkipRows, "edtSkipRows");
    BindRequired(page, lblSkipRows, "lblSkipRows");
}

void TConvertMiscUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindRequired(page, edtErrorsToAllow, "edtErrorsToAllow");
    BindRequired(page, edtLogFile, "edtLogFile");
}

void TOutputUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindRequired(page, pbConvert, "pbConvert");
    BindRequired(page, lblMessage, "lblMessage");
    BindRequired(page, lblNotify, "lblNotify");
    BindRequired(page, lblPercent, "lblPercent");
    BindRequired(page, memOutput, "memOutput");
}

void TConvertExecuteUIPackage::FindControls(QWidget* page) {
    Page = page;
    Output.FindControls(page);
    BindRequired(page, btnView, "btnView");
}

void TGridBatchUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindRequired(page, grdTables, "grdTables");
}

void TProgressBatchUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindRequired(page, pbBatch, "pbBatch");
    BindRequired(page, lblBatchMessage, "lblBatchMessage");
    BindRequired(page, lblBatchNotify, "lblBatchNotify");
    BindRequired(page, lblBatchPercent, "lblBatchPercent");
}

void TNItemConvertExecuteUIPackage::FindControls(QWidget* page) {
    TConvertExecuteUIPackage::FindControls(page);
    // This only probes for the grid: the grid part then requires "grdTables" itself, while a page
    // without it must hold all four progress controls instead.
    if (FindOptionalControl<QTableWidget>(page, "grdTables"))
        Batch = std::make_unique<TGridBatchUIPackage>();
    else
        Batch = std::make_unique<TProgressBatchUIPackage>();
    Batch->FindControls(page);
    BindOptional(page, grdFiles, "grdFiles");
}

// Without "cbMapColumns" the field stays null, but the grid and both selection buttons are still
// required.
void TFieldMapUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindOptional(page, cbMapColumns, "cbMapColumns");
    BindRequired(page, grdFields, "grdFields");
    BindRequired(page, btnSelectAll, "btnSelectAll");
    BindRequired(page, btnSelectNone, "btnSelectNone");
}

void TDestSchemaUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindRequired(page, lblDestSchema, "lblDestSchema");
    BindRequired(page, cbbDestSchema, "cbbDestSchema");
    BindOptional(page, grdTableList, "grdTableList");
}

void TDestTableUIPackage::FindControls(QWidget* page) {
    Page = page;
    BindRequired(page, cbbDestTable, "cbbDestTable");
    BindRequired(page, btnNewTable, "btnNewTable");
    BindRequired(page, btnRefreshTables, "btnRefreshTables");
    BindRequired(page, cbbLoadType, "cbbLoadType");
    BindRequired(page, lblUpdateKey, "lblUpdateKey");
    BindRequired(page, cbbUpdateKey, "cbbUpdateKey");
    BindRequired(page, rgSaveTo, "rgSaveTo");
    BindRequired(page, lblSqlFile, "lblSqlFile");
    BindRequired(page, edtSqlFile, "edtSqlFile");
    BindRequired(page, cbbEncoding, "cbbEncoding");
    BindOptional(page, btnShowTableData, "btnShowTableData");
    BindOptional(page, btnShowTableCount, "btnShowTableCount");
}

// Both sub-packages search the same page, the schema part first; only its grdTableList and the
// table part's two show buttons may be absent.
void TTableDestUIPackage::FindControls(QWidget* page) {
    Page = page;
    Schema.FindControls(page);
    Table.FindControls(page);
}

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const std::string& sourceType,
                                                   const std::string& setType,
                                                   TPartServices& services) {
    // Choice is made for every source type, but the source part only for file sources. It gets
    // setType before any FindControls runs, and FindControls tests Source before using it.
    Choice = services.NewSourceClass<TUIPackage>(sourceType, "SourceSetChoiceUIPackage");
    if (TConvertSessionObjectFactory::IsFileSourceType(sourceType)) {
        Source = services.NewSourceClass<TSourceUIPackage>(sourceType, "SourceUIPackage");
        Source->SetType = setType;
    }
}

void TNItemSourceSetUIPackage::FindControls(QWidget* page) {
    Page = page;
    Choice->FindControls(page);
    if (Source) Source->FindControls(page);
}

TConvertUIPackage::TConvertUIPackage()
    : RowsSelect(std::make_unique<TConvertRowsSelectUIPackage>()),
      Misc(std::make_unique<TConvertMiscUIPackage>()) {}

TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::FindControls(QWidget* page) {
    Page = page;
    // The static_casts give the braced list the single element type TUIPackage*. Every one of the
    // eight pointers is dereferenced, so all must be set before this call, and an exception from
    // one part leaves the parts after it unbound.
    for (TUIPackage* part : {SourceArea.get(), DestArea.get(), ItemMap.get(), FieldMap.get(),
                             Preview.get(), static_cast<TUIPackage*>(RowsSelect.get()),
                             Execute.get(), static_cast<TUIPackage*>(Misc.get())})
        part->FindControls(page);
}

}  // namespace velmora
