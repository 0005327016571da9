#pragma once
// The summary page: what the session converts from and to, which rows, the
// errors to allow and the log file; the preview form adds the first rows as
// they will be written (the table's fields as headers, each value after the
// column map and its conversion; a value that would fail is marked and says
// why in its tooltip).

#include <memory>

#include "ui/wizard/UWizardDlg.h"

namespace Ui {
class SummaryDlg;
}

namespace velmora {

class TConvertSession;
class TMysqlConnection;

class TSummaryDlg : public TWizardDlg {
    Q_OBJECT

public:
    ~TSummaryDlg() override;

    // The run in its user's words (RunSummary) into "memSummary", and the
    // preview when the page has one.
    void ShowSummary(TConvertSession& session);
    // Rows the preview shows at most.
    static constexpr int kPreviewRows = 20;
    // The destination's connection, for its server and user (not owned; may
    // stay null).
    const TMysqlConnection* Connection = nullptr;

    Ui::SummaryDlg& Form() const { return *ui_; }

protected:
    // withPreview: keeps the "Preview" grid.
    TSummaryDlg(bool withPreview, QWidget* parent);

private:
    void ShowPreview(TConvertSession& session);

    std::unique_ptr<Ui::SummaryDlg> ui_;
};

class TSimpleSummaryDlg : public TSummaryDlg {
    Q_OBJECT

public:
    explicit TSimpleSummaryDlg(QWidget* parent = nullptr) : TSummaryDlg(false, parent) {}
};

class TPreviewSummaryDlg : public TSummaryDlg {
    Q_OBJECT

public:
    explicit TPreviewSummaryDlg(QWidget* parent = nullptr) : TSummaryDlg(true, parent) {}
};

}  // namespace velmora
