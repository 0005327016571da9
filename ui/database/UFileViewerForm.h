#pragma once
// "File": an output file of a run (an SQL file, a rejected-row file, a
// script) shown read-only with the colouring of its extension. Nothing is
// ever saved back.

#include <QDialog>
#include <memory>
#include <string>

class QsciScintilla;

namespace Ui {
class FileViewerForm;
}

namespace velmora {

class TFileViewerForm : public QDialog {
    Q_OBJECT

public:
    explicit TFileViewerForm(QWidget* parent = nullptr);
    ~TFileViewerForm() override;

    // Shows the file; its name becomes the caption. Returns the colouring's
    // language (empty for none). A file that cannot be read shows empty.
    std::string LoadFile(const std::string& fileName);
    QsciScintilla* Editor() const;

private:
    std::unique_ptr<Ui::FileViewerForm> ui_;
};

}  // namespace velmora
