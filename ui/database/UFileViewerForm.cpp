/*
 * Reads the whole named file as bytes into a read-only editor and colours it by its extension.
 */
#include "ui/database/UFileViewerForm.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/widgets/UEditorSetup.h"
#include "ui_UFileViewerForm.h"

namespace velmora {

TFileViewerForm::TFileViewerForm(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FileViewerForm>()) {
    ui_->setupUi(this);
    SetupEditor(*ui_->synFile, true);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TFileViewerForm::~TFileViewerForm() = default;

std::string TFileViewerForm::LoadFile(const std::string& fileName) {
    setWindowTitle(QString::fromStdString(fileName));
    // Binary mode keeps the bytes unchanged for UTF-8 decoding; an unreadable file yields empty
    // text.
    std::ifstream in(fileName, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Writable just for setText, then read-only again.
    ui_->synFile->setReadOnly(false);
    ui_->synFile->setText(QString::fromUtf8(bytes.str()));
    ui_->synFile->setReadOnly(true);
    // extension() keeps the dot, e.g. ".sql".
    return SetLexerByExtension(*ui_->synFile, std::filesystem::path(fileName).extension().string());
}

QsciScintilla* TFileViewerForm::Editor() const {
    return ui_->synFile;
}

}  // namespace velmora
