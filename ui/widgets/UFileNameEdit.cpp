#include "ui/widgets/UFileNameEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <utility>

#include "ui/widgets/UDialogs.h"

namespace velmora {

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    browse_->setText("...");
    browse_->setAccessibleName("Browse");
    // The label's buddy is this widget; typing goes to the line inside.
    setFocusProxy(edit_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(edit_, &QLineEdit::textChanged, this, &TFileNameEdit::textChanged);
    connect(browse_, &QToolButton::clicked, this, [this] { Browse(); });
    connect(edit_, &QLineEdit::editingFinished, this, [this] { TakeTypedName(); });
    // A name set whole from outside (the accessibility interface of a screen
    // reader, voice control or a test tool) is settled as it arrives: taken at
    // once. Typing (textEdited) waits for Enter or leaving the line.
    // (A line edit tells textEdited before textChanged.)
    connect(edit_, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (!std::exchange(typed_, false)) TakeTypedName();
    });
    edit_->installEventFilter(this);
}

bool TFileNameEdit::TakeTypedName() {
    // Compared with the name last taken rather than the line's "modified"
    // flag: a name set through the accessibility interface (a screen reader,
    // voice control, a test tool) counts as typed, though it leaves the flag
    // unset.
    if (edit_->text() == taken_) return false;
    taken_ = edit_->text();
    emit nameEntered();
    return true;
}

void TFileNameEdit::setText(const QString& text) {
    taken_ = text;
    edit_->setText(text);
}

bool TFileNameEdit::eventFilter(QObject* watched, QEvent* event) {
    // Enter after typing a name takes the name and stays: the dialog's default
    // button (a wizard's Next) is the next Enter's.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TakeTypedName()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TFileNameEdit::event(QEvent* event) {
    if (event->type() == QEvent::Polish && !accessibleName().isEmpty()) {
        edit_->setAccessibleName(accessibleName());
        browse_->setAccessibleName("Browse: " + accessibleName());
    }
    return QWidget::event(event);
}

void TFileNameEdit::Configure(TKind kind, const std::string& filter, TDialogs* dialogs) {
    kind_ = kind;
    filter_ = filter;
    dialogs_ = dialogs;
}

bool TFileNameEdit::Browse() {
    if (!dialogs_) return false;
    std::string title = accessibleName().toStdString();
    std::optional<std::string> chosen;
    switch (kind_) {
        case TKind::OpenFile:
            chosen = dialogs_->OpenFileName(title, filter_, Text());
            break;
        case TKind::SaveFile:
            chosen = dialogs_->SaveFileName(title, filter_, Text());
            break;
        case TKind::Folder:
            chosen = dialogs_->FolderName(title, Text());
            break;
    }
    if (!chosen) return false;
    SetText(*chosen);
    emit nameEntered();
    return true;
}

}  // namespace velmora
