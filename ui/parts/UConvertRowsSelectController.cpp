/*
 * Handles the All-or-Part choice of rows to convert. The view wires the combo box and the two spin
 * boxes and shows the row numbers only for an item past the first. The controller copies the
 * choice and both numbers to and from a TConvertRowsSelectOptions.
 */
#include "ui/parts/UConvertRowsSelectController.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "engine/session/UConvertRowsSelectOptions.h"
#include "ui/parts/UUIPackage.h"

namespace velmora {

TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectUIPackage& package,
                                               TDialogs& dialogs)
    : TDataConvertView(dialogs), package_(package) {
    // Changing the choice shows or hides the row numbers before the change is reported.
    RegisterEvent(package_.cbbConvertRows, &QComboBox::currentIndexChanged, "OnChange", [this] {
        ShowPartControls();
        Changed(package_.cbbConvertRows);
    });
    RegisterEvent(package_.edtConvertRows, &QSpinBox::valueChanged, "OnChange",
                  [this] { Changed(package_.edtConvertRows); });
    // Not registered: its change is reported even while the page is filled.
    QObject::connect(package_.edtSkipRows, &QSpinBox::valueChanged, package_.edtSkipRows,
                     [this] { Changed(package_.edtSkipRows); });
    for (QSpinBox* box : {package_.edtConvertRows, package_.edtSkipRows}) box->setMinimum(0);
    // Events are off while the first item is chosen, so building the view reports no change.
    TEventsDisabled disabled(*this);
    package_.cbbConvertRows->setCurrentIndex(0);
    ShowPartControls();
}

void TConvertRowsSelectView::ShowPartControls() {
    bool part = package_.cbbConvertRows->currentIndex() > 0;
    package_.edtConvertRows->setVisible(part);
    package_.edtSkipRows->setVisible(part);
    package_.lblSkipRows->setVisible(part);
}

std::unique_ptr<TDataConvertView> TConvertRowsSelectController::CreateView() {
    auto& package = CheckedCast<TConvertRowsSelectUIPackage>(UIPackage, "TUIPackage",
                                                             "TConvertRowsSelectUIPackage");
    // The view keeps the package by reference, so the package must outlive it.
    return std::make_unique<TConvertRowsSelectView>(package, Dialogs());
}

void TConvertRowsSelectController::SetOptions(TDataConvertModel* options) {
    rows_ = &CheckedCast<TConvertRowsSelectOptions>(options, "TDataConvertModel",
                                                    "TConvertRowsSelectOptions");
    TDataConvertController::SetOptions(options);
}

void TConvertRowsSelectController::SaveOptions() {
    auto& package = RowsView().Package();
    rows_->LoadRowsType = package.cbbConvertRows->currentText().toStdString();
    // Rows to load are stored as 0 only when the type's text is exactly "All"; the rows to skip
    // are stored whatever the type.
    rows_->LoadRows = rows_->LoadRowsType != "All" ? package.edtConvertRows->value() : 0;
    rows_->SkipRows = package.edtSkipRows->value();
}

void TConvertRowsSelectController::LoadOptions() {
    TConvertRowsSelectView& view = RowsView();
    auto& package = view.Package();
    // With events off, filling the combo and spin boxes does not save half-loaded values back into
    // the model.
    TEventsDisabled disabled(view);
    int index = package.cbbConvertRows->findText(QString::fromStdString(rows_->LoadRowsType),
                                                 Qt::MatchFixedString);
    // A type with no matching item leaves the current choice as it is.
    if (index >= 0) package.cbbConvertRows->setCurrentIndex(index);
    if (rows_->IsPart()) {
        package.edtConvertRows->show();
        package.edtSkipRows->show();
        package.lblSkipRows->show();
    }
    package.edtConvertRows->setValue(rows_->LoadRows);
    package.edtSkipRows->setValue(rows_->SkipRows);
}

}  // namespace velmora
