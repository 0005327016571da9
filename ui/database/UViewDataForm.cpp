/*
 * Shows the rows of one statement in a read-only grid. Open builds a cursor and a non-editable
 * TSqlResultModel over the connection, hands the model to the grid and, where the dialect allows,
 * shows a count of the rows.
 */
#include "ui/database/UViewDataForm.h"

#include "automation/USqlRunRules.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/read/UMysqlCursor.h"
#include "ui/database/UPanDBGrid.h"
#include "ui/database/USqlResultModel.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UWaitCursor.h"
#include "ui_UViewDataForm.h"

namespace velmora {

TViewDataForm::TViewDataForm(TMysqlConnection& connection, TDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::ViewDataForm>()),
      connection_(connection),
      dialogs_(dialogs) {
    ui_->setupUi(this);
    ui_->grdData->SetDialogs(dialogs);
    ui_->layViewData->insertWidget(0, new TDBNavigator(*ui_->grdData, false, this));
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TViewDataForm::~TViewDataForm() {
    // The grid is detached before result_ is destroyed with the members, so it never holds a
    // deleted model.
    ui_->grdData->SetResult(nullptr);
}

bool TViewDataForm::Open(const std::string& statement) {
    TWaitCursor wait;
    // The grid lets go of the old model first, because the reset below destroys it.
    ui_->grdData->SetResult(nullptr);
    result_.reset();
    ui_->lblRecords->clear();
    try {
        auto cursor = std::make_unique<TMysqlCursor>(connection_, QueryStatement(statement));
        result_ = std::make_unique<TSqlResultModel>(connection_, std::move(cursor), false);
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
        return false;
    }
    ui_->grdData->SetResult(result_.get());
    ui_->grdData->FitColumns(200);
    if (CountsRecords(statement, *CreateDBHelper(connection_.ProviderName()))) {
        try {
            // A NULL count shows as "0 Records"; a failing count leaves the label empty.
            std::string count = connection_.QueryValue(CountStatement(statement)).value_or("0");
            ui_->lblRecords->setText(QString::fromStdString(count + " Records"));
        } catch (const std::exception&) {
            // Without a count the rows still show.
        }
    }
    return true;
}

std::string TViewDataForm::RecordsText() const {
    return ui_->lblRecords->text().toStdString();
}

TPanDBGrid* TViewDataForm::Grid() const {
    return ui_->grdData;
}

}  // namespace velmora
