#pragma once
// The RDF file page of the wizards: the file, its view mode and class, its
// first lines and a sample of its rows. Its behaviour is TRdfSourceView's.

#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class OpenRdfDlg;
}

namespace velmora {

class TOpenRdfDlg : public TWizardDlg {
    Q_OBJECT

public:
    explicit TOpenRdfDlg(QWidget* parent = nullptr);
    ~TOpenRdfDlg() override;

private:
    std::unique_ptr<Ui::OpenRdfDlg> ui_;
};

}  // namespace velmora
