/*
 * Lists the crontab entries that TCronSchedule returns, and adds or removes them; every change is
 * followed by Refresh, so the grid shows what the crontab holds afterwards. The preset combo and
 * the schedule line edit track each other: picking a preset writes its schedule, and typing
 * selects the matching preset or "Custom".
 */
#include "ui/shell/UTaskSchedulerDlg.h"

#include <QHeaderView>
#include <filesystem>
#include <stdexcept>

#include "automation/UBatchFileCreator.h"
#include "ui/widgets/UDialogs.h"
#include "ui_UTaskSchedulerDlg.h"

namespace velmora {

// The last entry must stay "Custom": its empty schedule keeps typed text, and the typed-text
// handler falls back to index kPresetCount - 1.
const TTaskSchedulerDlg::TPreset TTaskSchedulerDlg::kPresets[] = {
    {"Every day at 02:00", "0 2 * * *"},
    {"Every hour", "0 * * * *"},
    {"Every 15 minutes", "*/15 * * * *"},
    {"Every Monday at 06:00", "0 6 * * 1"},
    {"Working days at 07:30", "30 7 * * 1-5"},
    {"On the first of every month at 03:00", "0 3 1 * *"},
    {"Custom", ""},
};
const int TTaskSchedulerDlg::kPresetCount = static_cast<int>(std::size(kPresets));

TTaskSchedulerDlg::TTaskSchedulerDlg(TDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TaskSchedulerDlg>()), dialogs_(dialogs) {
    ui_->setupUi(this);
    ui_->edtProgram->Configure(TFileNameEdit::TKind::OpenFile,
                               "Shell scripts (*.sh)|*.sh|All files (*)|*", &dialogs_);
    for (const TPreset& preset : kPresets)
        ui_->cbbPreset->addItem(preset.Caption, QString(preset.Schedule));
    ui_->edtSchedule->setText(kPresets[0].Schedule);
    ui_->grdTasks->horizontalHeader()->resizeSection(0, 140);
    connect(ui_->cbbPreset, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString schedule = ui_->cbbPreset->itemData(index).toString();
        // Choosing "Custom" leaves the typed schedule as it is.
        if (!schedule.isEmpty()) ui_->edtSchedule->setText(schedule);
        ui_->edtSchedule->setFocus();
    });
    connect(ui_->edtSchedule, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Whitespace is collapsed first, so "0  2 * * *" still matches the first preset.
        int match = ui_->cbbPreset->findData(text.simplified());
        // Blocks currentIndexChanged so selecting the preset does not overwrite the text being
        // typed or move the focus.
        QSignalBlocker quiet(ui_->cbbPreset);
        ui_->cbbPreset->setCurrentIndex(match >= 0 ? match : kPresetCount - 1);
    });
    connect(ui_->btnAddTask, &QPushButton::clicked, this, [this] { AddTask(); });
    connect(ui_->btnRemoveTask, &QPushButton::clicked, this, [this] { RemoveTask(); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

TTaskSchedulerDlg::~TTaskSchedulerDlg() = default;

void TTaskSchedulerDlg::Refresh() {
    // Emptied before reading, so a failed read leaves no stale rows.
    ui_->grdTasks->setRowCount(0);
    std::vector<TCronSchedule::Entry> entries;
    try {
        entries = TCronSchedule::List();
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
        return;
    }
    ui_->grdTasks->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        ui_->grdTasks->setItem(row, 0,
                               new QTableWidgetItem(QString::fromStdString(entries[row].Schedule)));
        ui_->grdTasks->setItem(row, 1,
                               new QTableWidgetItem(QString::fromStdString(entries[row].Script)));
    }
}

void TTaskSchedulerDlg::NewTask(const std::string& script) {
    ui_->edtProgram->SetText(script);
    ui_->cbbPreset->setFocus();
}

bool TTaskSchedulerDlg::AddTask() {
    const std::string script = ui_->edtProgram->Text();
    // simplified trims and collapses spaces before both the check and the write.
    const std::string schedule = ui_->edtSchedule->text().simplified().toStdString();
    if (script.empty()) {
        ShowMessageAt(dialogs_, ui_->edtProgram->LineEdit(), "Please enter the program to run.");
        return false;
    }
    if (std::string problem = TCronSchedule::CheckSchedule(schedule); !problem.empty()) {
        ShowMessageAt(dialogs_, ui_->edtSchedule, problem);
        return false;
    }
    try {
        // A relative script path is made absolute against the current directory, so the entry does
        // not depend on the directory cron runs it from.
        TCronSchedule::Add(schedule, std::filesystem::absolute(script).string());
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
        return false;
    }
    Refresh();
    return true;
}

bool TTaskSchedulerDlg::RemoveTask() {
    const int row = ui_->grdTasks->currentRow();
    // Also rejects a selected row without a script cell, whose text is needed to remove the entry.
    if (row < 0 || !ui_->grdTasks->item(row, 1)) {
        dialogs_.ShowMessage("Please select a task.");
        return false;
    }
    const std::string script = ui_->grdTasks->item(row, 1)->text().toStdString();
    if (!dialogs_.AskYesNo("Remove the scheduled task of " + script + "?")) return false;
    bool removed = false;
    try {
        // Entries are removed by script text; a thrown failure is shown and counts as not removed.
        removed = TCronSchedule::Remove(script);
    } catch (const std::exception& e) {
        dialogs_.ShowError(e.what());
    }
    // Refreshes even after a failure, so the grid shows the crontab as it now is.
    Refresh();
    return removed;
}

}  // namespace velmora
