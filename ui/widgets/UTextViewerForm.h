#pragma once
// "Text": a long text to read (a text cell of a result grid), read-only, with
// "Close". TLogViewerForm shows the diagnostic log the same way.

#include <QDialog>
#include <memory>
#include <string>

class QPlainTextEdit;

namespace Ui {
class TextViewerForm;
}

namespace velmora {

class TTextViewerForm : public QDialog {
    Q_OBJECT

public:
    explicit TTextViewerForm(QWidget* parent = nullptr);
    ~TTextViewerForm() override;

    void SetText(const std::string& text);
    std::string Text() const;
    QPlainTextEdit* Memo() const;

private:
    std::unique_ptr<Ui::TextViewerForm> ui_;
};

// "Log": the diagnostic memory log as it stands when the window opens.
class TLogViewerForm : public TTextViewerForm {
    Q_OBJECT

public:
    explicit TLogViewerForm(QWidget* parent = nullptr);
};

}  // namespace velmora
