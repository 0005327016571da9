/*
 * Implements the dialog layer with Qt's stock boxes and the program's own forms. Every box is
 * parented through Parent, so a TQtDialogs made without a parent uses the active window. Cancelled
 * file and folder dialogs come back from Qt as empty strings, which Chosen turns into nullopt. The
 * base class's SaveSessionFile is built only from other virtual calls, so a test double inherits
 * its retry loop.
 */
#include "ui/widgets/UDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "automation/USessionSaver.h"
#include "ui/widgets/USaveSessionDlg.h"
#include "ui/widgets/USqlMessageForm.h"
#include "ui/widgets/UTextViewerForm.h"

namespace velmora {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QWidget* Parent(QWidget* parent) {
    // A null parent falls back to the application's active window, which may itself be null.
    return parent ? parent : QApplication::activeWindow();
}

std::optional<std::string> Chosen(const QString& name) {
    // Qt's file dialogs return an empty name on cancel.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

}  // namespace

std::optional<TDialogs::TSessionFileChoice> TDialogs::SaveSessionFile(const std::string& label,
                                                                      const std::string& fileName,
                                                                      const std::string& filter,
                                                                      const std::string& defaultExt,
                                                                      bool batch) {
    std::string typed = fileName;
    // Loops until the name passes ChooseSessionFileName or the save dialog is cancelled; each
    // retry starts from the name last typed.
    for (;;) {
        auto answer = SaveFileName(label, filter, typed);
        if (!answer) return std::nullopt;
        typed = *answer;
        TSessionFileChoice choice;
        std::string message;
        // ChooseSessionFileName either fills choice.Path or explains the problem in message;
        // MakeBatch stays false on this path.
        if (ChooseSessionFileName(typed, defaultExt, choice.Path, message)) return choice;
        ShowMessage(message);
    }
}

std::optional<TDialogs::TSessionFileChoice> TQtDialogs::SaveSessionFile(
    const std::string& label, const std::string& fileName, const std::string& filter,
    const std::string& defaultExt, bool batch) {
    TSaveSessionDlg dialog(label, fileName, filter, defaultExt, batch, *this, Parent(parent_));
    // Modal; anything but Accepted counts as cancelled.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return TSessionFileChoice{dialog.Path(), dialog.MakeBatch()};
}

void ShowMessageAt(TDialogs& dialogs, QWidget* control, const std::string& message) {
    dialogs.ShowMessage(message);
    // The message box is modal, so the focus moves only after it has been closed.
    if (control) control->setFocus();
}

std::string QtFileFilter(const std::string& filter) {
    QStringList parts = Q(filter).split('|');
    QStringList out;
    // Walks description and pattern pairs; a trailing description with no pattern is dropped.
    // Example: "RDF files (*.ttl)|*.ttl|All files (*.*)|*.*" gives "RDF files (*.ttl);;All files
    // (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.endsWith(')')) {
            int open = description.lastIndexOf('(');
            // The open > 0 test keeps a description that starts with "(" whole.
            if (open > 0) description = description.left(open).trimmed();
        }
        // Several patterns, as in "*.ttl;*.nt", become "*.ttl *.nt", the separator Qt expects
        // inside the parentheses.
        QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        out << description + " (" + patterns + ")";
    }
    return out.join(";;").toStdString();
}

void TQtDialogs::ShowMessage(const std::string& text) {
    // The application name is the title of every box.
    QMessageBox::information(Parent(parent_), QApplication::applicationName(), Q(text));
}

void TQtDialogs::ShowError(const std::string& text) {
    QMessageBox::critical(Parent(parent_), QApplication::applicationName(), Q(text));
}

bool TQtDialogs::AskYesNo(const std::string& question) {
    return QMessageBox::question(Parent(parent_), QApplication::applicationName(), Q(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TQtDialogs::AskOkCancel(const std::string& question) {
    return QMessageBox::question(Parent(parent_), QApplication::applicationName(), Q(question),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> TQtDialogs::InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& value) {
    bool ok = false;
    QString text = QInputDialog::getText(Parent(parent_), Q(caption), Q(prompt), QLineEdit::Normal,
                                         Q(value), &ok);
    // OK with an empty field still gives an empty string, not nullopt.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> TQtDialogs::OpenFileName(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& initial) {
    return Chosen(QFileDialog::getOpenFileName(Parent(parent_), Q(title), Q(initial),
                                               Q(QtFileFilter(filter))));
}

std::optional<std::string> TQtDialogs::SaveFileName(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& initial) {
    return Chosen(QFileDialog::getSaveFileName(Parent(parent_), Q(title), Q(initial),
                                               Q(QtFileFilter(filter))));
}

std::optional<std::string> TQtDialogs::FolderName(const std::string& title,
                                                  const std::string& initial) {
    return Chosen(QFileDialog::getExistingDirectory(Parent(parent_), Q(title), Q(initial)));
}

void TQtDialogs::ShowSqlMessage(const std::string& message, const std::string& sql) {
    TSqlMessageForm form(Parent(parent_));
    form.SetMessage(message, sql);
    form.exec();
}

void TQtDialogs::ShowText(const std::string& text) {
    TTextViewerForm form(Parent(parent_));
    form.SetText(text);
    form.exec();
}

bool TQtDialogs::ChooseFont(QFont& font) {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, font, Parent(parent_));
    // On cancel, font keeps its value.
    if (ok) font = chosen;
    return ok;
}

}  // namespace velmora
