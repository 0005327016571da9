#include "ui/wizard/USummaryDlg.h"

#include "engine/session/UConvertSession.h"
#include "ui_USummaryDlg.h"

namespace velmora {

TSummaryDlg::TSummaryDlg(bool withPreview, QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::SummaryDlg>()) {
    ui_->setupUi(WorkForm());
    setObjectName(withPreview ? "PreviewSummaryDlg" : "SimpleSummaryDlg");
    WorkForm()->setObjectName("frmWork");
    if (!withPreview) {
        delete ui_->pnlPreview;
        ui_->pnlPreview = nullptr;
        ui_->lblPreview = nullptr;
        ui_->grdPreview = nullptr;
    }
}

TSummaryDlg::~TSummaryDlg() = default;

void TSummaryDlg::ShowSummary(const TConvertSession& session) {
    ui_->memSummary->setPlainText(QString::fromStdString(session.GetDescription()));
}

}  // namespace velmora
