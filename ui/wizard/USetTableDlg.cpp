#include "ui/wizard/USetTableDlg.h"

#include <QStyle>

#include "ui/widgets/URadioGroup.h"
#include "ui_USetTableDlg.h"

namespace velmora {

TSetTableDlg::TSetTableDlg(QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::SetTableDlg>()) {
    ui_->setupUi(WorkForm());
    // Error texts name the page by its form name.
    setObjectName("SetTableDlg");
    WorkForm()->setObjectName("frmWork");
    // The form's list of items comes after its index: choose the first here.
    ui_->rgSaveTo->setItemIndex(0);
    ui_->btnNewTable->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui_->btnRefreshTables->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
}

TSetTableDlg::~TSetTableDlg() = default;

}  // namespace velmora
