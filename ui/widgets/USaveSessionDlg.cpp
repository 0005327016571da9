/*
 * Runs the Save Session dialog. The constructor fills the form and wires the buttons, and both
 * accepting buttons go through Ok. Ok accepts only once ChooseSessionFileName has produced a
 * usable path, so Path and MakeBatch are meaningful only after acceptance.
 */
#include "ui/widgets/USaveSessionDlg.h"

#include "automation/USessionSaver.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UFileNameEdit.h"
#include "ui_USaveSessionDlg.h"

namespace velmora {

TSaveSessionDlg::TSaveSessionDlg(const std::string& label, const std::string& fileName,
                                 const std::string& filter, std::string defaultExt, bool batch,
                                 TDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::SaveSessionDlg>()),
      dialogs_(dialogs),
      defaultExt_(std::move(defaultExt)) {
    ui_->setupUi(this);
    ui_->lblCaption->setText(QString::fromStdString(label));
    ui_->edtSessionFile->Configure(TFileNameEdit::TKind::SaveFile, filter, &dialogs);
    ui_->edtSessionFile->SetText(fileName);
    ui_->btnSaveAndBatch->setVisible(batch);
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { Ok(false); });
    connect(ui_->btnSaveAndBatch, &QPushButton::clicked, this, [this] { Ok(true); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSaveSessionDlg::~TSaveSessionDlg() = default;

void TSaveSessionDlg::Ok(bool makeBatch) {
    std::string path, message;
    // On failure, the reason is shown and focus returns to the file name, leaving the dialog open
    // for a corrected name.
    if (!ChooseSessionFileName(ui_->edtSessionFile->Text(), defaultExt_, path, message)) {
        dialogs_.ShowMessage(message);
        ui_->edtSessionFile->setFocus();
        return;
    }
    // Both values are stored before accept(), so a caller reading them once exec returns sees this
    // choice.
    path_ = path;
    makeBatch_ = makeBatch;
    accept();
}

}  // namespace velmora
