/*
 * Shows a message with its SQL in a read-only editor coloured as SQL. SetMessage fills both parts,
 * and Message and Sql read them back.
 */
#include "ui/widgets/USqlMessageForm.h"

#include "ui/widgets/UEditorSetup.h"
#include "ui_USqlMessageForm.h"

namespace velmora {

TSqlMessageForm::TSqlMessageForm(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SqlMessageForm>()) {
    ui_->setupUi(this);
    SetupEditor(*ui_->synSql, true);
    // SetupEditor runs first, so the SQL lexer takes the editor's fixed-pitch font.
    SetLexerByExtension(*ui_->synSql, ".sql");
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TSqlMessageForm::~TSqlMessageForm() = default;

void TSqlMessageForm::SetMessage(const std::string& message, const std::string& sql) {
    ui_->lblMessage->setText(QString::fromStdString(message));
    ui_->synSql->setText(QString::fromStdString(sql));
}

std::string TSqlMessageForm::Message() const {
    return ui_->lblMessage->text().toStdString();
}

std::string TSqlMessageForm::Sql() const {
    return EditorText(*ui_->synSql);
}

}  // namespace velmora
