/*
 * A dialog that shows plain text in a fixed-pitch memo. TLogViewerForm reuses it for the program's
 * log: it renames the memo, turns off wrapping and loads the log when it is built.
 */
#include "ui/widgets/UTextViewerForm.h"

#include <QFontDatabase>

#include "log/UDebugHelper.h"
#include "ui_UTextViewerForm.h"

namespace velmora {

TTextViewerForm::TTextViewerForm(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TextViewerForm>()) {
    ui_->setupUi(this);
    ui_->memText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TTextViewerForm::~TTextViewerForm() = default;

void TTextViewerForm::SetText(const std::string& text) {
    ui_->memText->setPlainText(QString::fromStdString(text));
}

std::string TTextViewerForm::Text() const {
    return ui_->memText->toPlainText().toStdString();
}

QPlainTextEdit* TTextViewerForm::Memo() const {
    return ui_->memText;
}

TLogViewerForm::TLogViewerForm(QWidget* parent) : TTextViewerForm(parent) {
    setObjectName("LogViewerForm");
    setWindowTitle("Log");
    Memo()->setObjectName("memLog");
    Memo()->setAccessibleName("Log");
    // Without wrapping, each log entry keeps to one line and long lines scroll sideways.
    Memo()->setLineWrapMode(QPlainTextEdit::NoWrap);
    SetText(TDebugHelper::GetLog());
    // Moving the cursor to the end scrolls the view to the newest lines of the log.
    Memo()->moveCursor(QTextCursor::End);
}

}  // namespace velmora
