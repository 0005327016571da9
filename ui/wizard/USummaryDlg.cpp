/*
 * Fills the summary page: a fixed-font text of the session from RunSummary and, on the preview
 * variant, a read-only grid of the rows PreviewWrite produces, with NULLs greyed and failing
 * values marked. The label above the grid counts the rows and the failing values.
 */
#include "ui/wizard/USummaryDlg.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>

#include "automation/URunSummary.h"
#include "engine/session/UConvertSession.h"
#include "mysql/write/UWritePreview.h"
#include "ui_USummaryDlg.h"

namespace velmora {

TSummaryDlg::TSummaryDlg(bool withPreview, QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::SummaryDlg>()) {
    ui_->setupUi(WorkForm());
    setObjectName(withPreview ? "PreviewSummaryDlg" : "SimpleSummaryDlg");
    WorkForm()->setObjectName("frmWork");
    // The three pointers are nulled after the delete; ShowSummary tests grdPreview to decide
    // whether to build a preview.
    if (!withPreview) {
        delete ui_->pnlPreview;
        ui_->pnlPreview = nullptr;
        ui_->lblPreview = nullptr;
        ui_->grdPreview = nullptr;
    }
}

TSummaryDlg::~TSummaryDlg() = default;

void TSummaryDlg::ShowSummary(TConvertSession& session) {
    // Labels and values line up in a fixed-width font.
    ui_->memSummary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->memSummary->setPlainText(QString::fromStdString(RunSummary(session, Connection)));
    if (ui_->grdPreview) ShowPreview(session);
}

void TSummaryDlg::ShowPreview(TConvertSession& session) {
    QTableWidget* grid = ui_->grdPreview;
    // The grid is emptied first so a repeated call leaves no rows or headers from the previous
    // preview.
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(0);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TWritePreview preview;
    // On a throw the grid stays empty and only the label shows the error text.
    try {
        preview = PreviewWrite(session, kPreviewRows);
    } catch (const std::exception& e) {
        // The page still serves without it: the run will say the same.
        ui_->lblPreview->setText(QString::fromStdString(std::string("Preview: ") + e.what()));
        return;
    }
    // failing counts cells, not rows: a row with two bad values adds 2.
    int failing = 0;
    grid->setColumnCount(static_cast<int>(preview.Fields.size()));
    QStringList headers;
    for (const std::string& field : preview.Fields) headers << QString::fromStdString(field);
    grid->setHorizontalHeaderLabels(headers);
    grid->setRowCount(static_cast<int>(preview.Rows.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        const auto& cells = preview.Rows[static_cast<std::size_t>(row)];
        // Each row is read up to the field count, so every row of preview.Rows must hold at least
        // as many cells as preview.Fields has names.
        for (int column = 0; column < grid->columnCount(); ++column) {
            const TWritePreviewCell& cell = cells[static_cast<std::size_t>(column)];
            auto* item = new QTableWidgetItem(cell.Null ? QString("NULL")
                                                        : QString::fromStdString(cell.Text));
            if (cell.Null) item->setForeground(grid->palette().placeholderText());
            if (!cell.Error.empty()) {
                ++failing;
                item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
                item->setToolTip(QString::fromStdString(cell.Error));
                item->setData(Qt::AccessibleDescriptionRole, QString::fromStdString(cell.Error));
            }
            grid->setItem(row, column, item);
        }
    }
    grid->resizeColumnsToContents();
    // Columns fit their contents but are capped at 300, so one long value cannot push the other
    // columns out of view.
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnWidth(column, std::min(grid->columnWidth(column), 300));
    // For 1 row and 2 failing values the label reads "Preview: the first 1 row as they will be
    // written; 2 values would fail (marked, the reason in its tooltip)".
    std::string label = "Preview: the first " + std::to_string(preview.Rows.size()) +
                        (preview.Rows.size() == 1 ? " row" : " rows") + " as they will be written";
    if (failing > 0)
        label += "; " + std::to_string(failing) +
                 (failing == 1 ? " value would fail" : " values would fail") +
                 " (marked, the reason in its tooltip)";
    ui_->lblPreview->setText(QString::fromStdString(label));
}

}  // namespace velmora
