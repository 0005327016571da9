/*
 * Backs the batch-file dialog. The constructor fills the three file-name edits and the logon
 * panels from its own copy of the options. The OK and schedule buttons both go through Create,
 * which copies the edited names back into that copy, validates them and writes the script. Viewing
 * and scheduling run through the replaceable ViewFile and ScheduleTask callbacks, so they can be
 * swapped without touching the button flow. The two free functions build the options and run the
 * dialog modally.
 */
#include "ui/shell/ULogonBatchFileCreateDlg.h"

#include <filesystem>
#include <stdexcept>

#include "mysql/connect/UDBLogonOption.h"
#include "ui/database/UFileViewerForm.h"
#include "ui/shell/UTaskSchedulerDlg.h"
#include "ui/widgets/UDialogs.h"
#include "ui_ULogonBatchFileCreateDlg.h"

namespace velmora {

// Tries the known password first and falls back to the next quotation mark. Example: with params
// `x password="ab"c" y` and password `ab"c`, end lands on the quote after c, giving `x
// password="******" y`. The fallback alone would stop after ab and leave `c"` in view.
std::string HidePassword(const std::string& params, const std::string& password) {
    const std::string key = "password=\"";
    const auto at = params.find(key);
    if (at == std::string::npos) return params;
    const auto start = at + key.size();
    auto end = start + password.size();
    // The fallback also covers a password that does not match the text, or one whose end runs to
    // or past the end of params. With no closing quote, everything after the key is masked.
    if (params.compare(start, password.size(), password) != 0 || end >= params.size() ||
        params[end] != '"') {
        end = params.find('"', start);
        if (end == std::string::npos) end = params.size();
    }
    // substr(end) starts at the closing quote, so the quote stays around the asterisks.
    return params.substr(0, start) + "******" + params.substr(end);
}

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(const TLogonBatchOptions& options,
                                                   TDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::LogonBatchFileCreateDlg>()),
      options_(options),
      dialogs_(dialogs) {
    // setupUi must run first: every ui_ member used below is created by it.
    ui_->setupUi(this);
    ui_->edtSessionFile->Configure(
        TFileNameEdit::TKind::OpenFile,
        "1 To 1 RDF Import Session (*.rif)|*.rif|N To 1 RDF Import Session (*.rin)|*.rin",
        &dialogs_);
    ui_->edtLogFile->Configure(TFileNameEdit::TKind::SaveFile, "Log files (*.log)|*.log",
                               &dialogs_);
    ui_->edtBatchFile->Configure(TFileNameEdit::TKind::SaveFile, kBatchFilter, &dialogs_);
    // The edits show the starting names; Create reads them back, so the options are only updated
    // when a button is pressed.
    ui_->edtSessionFile->SetText(options_.SessionFile);
    ui_->edtLogFile->SetText(options_.LogFile);
    ui_->edtBatchFile->SetText(options_.BatchFile);
    ShowLogon(ui_->pnlSourceDB, ui_->lblSourceType, ui_->lblSourceParams,
              options_.SourceLogonOption, " (Source DB)");
    ShowLogon(ui_->pnlTargetDB, ui_->lblTargetType, ui_->lblTargetParams,
              options_.TargetLogonOption, " (Target DB)");
    // The default viewer and scheduler are modal children of this dialog. Ok and CreateAndSchedule
    // skip them when the callbacks are cleared.
    ViewFile = [this](const std::string& file) {
        TFileViewerForm viewer(this);
        viewer.LoadFile(file);
        viewer.exec();
    };
    ScheduleTask = [this](const std::string& script) {
        TTaskSchedulerDlg scheduler(dialogs_, this);
        scheduler.NewTask(script);
        scheduler.exec();
    };
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { Ok(); });
    connect(ui_->btnSchedule, &QPushButton::clicked, this, [this] { CreateAndSchedule(); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

void TLogonBatchFileCreateDlg::ShowLogon(QWidget* panel, QLabel* type, QLabel* params,
                                         TDBLogonOption* option, const char* role) {
    // An absent logon hides its whole panel rather than showing empty labels.
    panel->setVisible(option != nullptr);
    if (!option) return;
    type->setText(QString::fromStdString(option->GetDBType() + role));
    params->setText(
        QString::fromStdString(HidePassword(option->GetCmdLineParams(), option->Password)));
}

bool TLogonBatchFileCreateDlg::Create() {
    options_.SessionFile = ui_->edtSessionFile->Text();
    options_.LogFile = ui_->edtLogFile->Text();
    options_.BatchFile = ui_->edtBatchFile->Text();
    // A name typed without an extension gets ".sh". An empty name is left as it is, so Validate
    // can report it.
    if (!options_.BatchFile.empty() && !std::filesystem::path(options_.BatchFile).has_extension())
        options_.BatchFile += kBatchExt;
    if (!options_.Validate()) {
        dialogs_.ShowMessage(options_.ErrorText);
        return false;
    }
    try {
        // Writing can fail through an exception, after validation has already passed; both
        // failures leave the dialog open.
        options_.CreateBatchFile();
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
        return false;
    }
    // Shows the name actually written, including any extension added above.
    ui_->edtBatchFile->SetText(options_.BatchFile);
    return true;
}

void TLogonBatchFileCreateDlg::Ok() {
    if (!Create()) return;
    dialogs_.ShowMessage("File " + options_.BatchFile + " Created.");
    if (ViewFile) ViewFile(options_.BatchFile);
    accept();
}

void TLogonBatchFileCreateDlg::CreateAndSchedule() {
    if (!Create()) return;
    // The scheduler gets an absolute path, because a relative name would depend on the directory
    // the task runs in.
    if (ScheduleTask) ScheduleTask(std::filesystem::absolute(options_.BatchFile).string());
    accept();
}

bool ShowBatchDialog(const TLogonBatchFileCreator& creator, TDialogs& dialogs, QWidget* parent) {
    // Only the two logons are copied; the file names start empty.
    TLogonBatchOptions options;
    options.SourceLogonOption = creator.SourceLogonOption;
    options.TargetLogonOption = creator.TargetLogonOption;
    TLogonBatchFileCreateDlg dialog(options, dialogs, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool ShowBatchDialogFor(const TLogonBatchFileCreator& creator, const std::string& sessionFile,
                        TDialogs& dialogs, QWidget* parent) {
    TLogonBatchFileCreateDlg dialog(creator.OptionsFor(sessionFile), dialogs, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace velmora
