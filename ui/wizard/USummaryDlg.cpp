#include "ui/wizard/USummaryDlg.h"

#include <QFontDatabase>

#include "automation/URunSummary.h"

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
    // Labels and values line up in a fixed-width font.
    ui_->memSummary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->memSummary->setPlainText(QString::fromStdString(RunSummary(session, Connection)));
}

}  // namespace velmora
