/*
 * Drives the error budget spin box and the log file name edit of a run without any view object.
 * CreateView wires the edit directly, and SaveOptions and LoadOptions copy both values between the
 * controls and a TConvertMiscOptions. CreateView and SetOptions must both run before those two, as
 * they set package_ and misc_.
 */
#include "ui/parts/UConvertMiscController.h"

#include <QSpinBox>
#include <ctime>

#include "engine/session/UConvertMiscOptions.h"
#include "text/UFileUtil.h"
#include "ui/parts/UDataConvertView.h"
#include "ui/parts/UUIPackage.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UFileNameEdit.h"

namespace velmora {

TConvertMiscController::TConvertMiscController() = default;
TConvertMiscController::~TConvertMiscController() = default;

std::string TConvertMiscController::ProposedLogFile() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills local without shared static storage; the name is today's local date as
    // eight digits, year, month, day.
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return AppDataFolder("Velmora") + day + ".log";
}

std::unique_ptr<TDataConvertView> TConvertMiscController::CreateView() {
    // Raises a cast error when the part is not a TConvertMiscUIPackage.
    package_ =
        &CheckedCast<TConvertMiscUIPackage>(UIPackage, "TUIPackage", "TConvertMiscUIPackage");
    // context_ receives the edit's signal; deleting it with the controller drops the connection,
    // so the lambda never runs on a destroyed controller.
    context_ = std::make_unique<QObject>();
    TFileNameEdit* edit = package_->edtLogFile;
    edit->Configure(TFileNameEdit::TKind::SaveFile, "Log files (*.log)|*.log|All files (*.*)|*.*",
                    &Dialogs());
    // With typing disallowed, a name comes only from the browse dialog or from SetText.
    edit->SetTypingAllowed(false);
    package_->edtErrorsToAllow->setMinimum(0);
    QObject::connect(edit, &TFileNameEdit::textChanged, context_.get(), [this] { TestLogFile(); });
    edit->SetText(ProposedLogFile());
    // With no view, Init sets no change handler, so these controls report no changes; their values
    // are read when SaveOptions runs.
    return nullptr;
}

void TConvertMiscController::TestLogFile() {
    TFileNameEdit* edit = package_->edtLogFile;
    std::string name = edit->Text();
    // An empty name, such as the one set after a failure, is not tried.
    if (name.empty()) return;
    std::string error;
    try {
        // Writing an empty text tries the name by creating the file; the failure's message is kept
        // for the dialog.
        WriteTextFile("", name);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) return;
    Dialogs().ShowMessage("Can not create log file \"" + name + "\": " + error +
                          ", please select another file.");
    edit->SetText("");
}

void TConvertMiscController::SetOptions(TDataConvertModel* options) {
    // The cast runs before the base binds Options, so a wrong model leaves Options unbound.
    misc_ = &CheckedCast<TConvertMiscOptions>(options, "TDataConvertModel", "TConvertMiscOptions");
    TDataConvertController::SetOptions(options);
}

void TConvertMiscController::SaveOptions() {
    misc_->ErrorsToAllow = package_->edtErrorsToAllow->value();
    misc_->LogFile = package_->edtLogFile->Text();
}

void TConvertMiscController::LoadOptions() {
    package_->edtErrorsToAllow->setValue(misc_->ErrorsToAllow);
    package_->edtLogFile->SetText(misc_->LogFile);
}

}  // namespace velmora
