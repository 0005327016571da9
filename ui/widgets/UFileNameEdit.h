#pragma once
// A file-name or folder edit: a line edit with a browse button beside it. The
// browse button asks the page's dialogs (TDialogs), so tests answer it too.

#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace velmora {

class TDialogs;

class TFileNameEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

public:
    enum class TKind { OpenFile, SaveFile, Folder };

    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString text() const { return edit_->text(); }
    // A name set by the program: taken as it stands (no nameEntered).
    void setText(const QString& text);
    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& text) { setText(QString::fromStdString(text)); }

    // What the browse button chooses, with the filter of OpenFile and SaveFile
    // (the program's "desc|patterns" form). Dialogs not owned; without them the
    // browse button does nothing.
    void Configure(TKind kind, const std::string& filter, TDialogs* dialogs);
    // A name typed by hand is refused when false (only the browse button sets it).
    void SetTypingAllowed(bool allowed) { edit_->setReadOnly(!allowed); }
    void SetPlaceholder(const QString& text) { edit_->setPlaceholderText(text); }

    QLineEdit* LineEdit() const { return edit_; }
    QToolButton* BrowseButton() const { return browse_; }
    const std::string& Filter() const { return filter_; }
    TKind Kind() const { return kind_; }

    // Chooses with the dialog and takes the answer; false when cancelled.
    bool Browse();

protected:
    // Before it first shows, the line inside and the browse button take their
    // accessible names from this widget's, which the form sets.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void textChanged(const QString& text);
    // The user settled on a name: chose one with the browse button, or typed
    // one and left the edit or pressed Enter (which then goes no further: the
    // dialog's default button is the next Enter's). Not emitted for setText, nor
    // for each key typed, so a half-typed path is never acted on.
    void nameEntered();

private:
    // nameEntered for a name typed since the last one; false when none was.
    bool TakeTypedName();

    QLineEdit* edit_;
    QString taken_;       // the name last set or entered
    bool typed_ = false;  // the change under way is the user's typing
    QToolButton* browse_;
    TKind kind_ = TKind::OpenFile;
    std::string filter_;
    TDialogs* dialogs_ = nullptr;
};

}  // namespace velmora
