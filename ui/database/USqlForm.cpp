/*
 * Runs SQL on a connection owned by the window, whose settings are copied from the logon. Run
 * prepares the text on the GUI thread, drops the previous result, and starts a worker thread that
 * runs TSqlRun. The worker's progress lines and its outcome come back through queued invokeMethod
 * calls. Finish joins the worker and shows either a TSqlResultModel built from the returned cursor
 * or the script's messages. Because result_ reads through connection_, it is destroyed before each
 * run and before the connection disconnects, and running_ blocks overlapping runs and posts.
 */
#include "ui/database/USqlForm.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/USessionSaver.h"
#include "automation/USqlRun.h"
#include "automation/USqlRunRules.h"
#include "log/ULog.h"
#include "mysql/connect/UDBHelper.h"
#include "mysql/read/UMysqlCursor.h"
#include "mysql/read/USqlExecutor.h"
#include "ui/database/UDefinedValuesParser.h"
#include "ui/database/UPanDBGrid.h"
#include "ui/database/USqlResultModel.h"
#include "ui/widgets/UDialogs.h"
#include "ui/widgets/UEditorSetup.h"
#include "ui_USqlForm.h"

namespace velmora {

// The dialect helper is chosen from the logon's provider name.
TSqlForm::TSqlForm(const TMysqlConnection& logon, TDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::SqlForm>()),
      dialogs_(dialogs),
      dialect_(CreateDBHelper(logon.ProviderName())) {
    ui_->setupUi(this);
    // Only the settings are copied here; nothing connects in the constructor.
    connection_.Server = logon.Server;
    connection_.Port = logon.Port;
    connection_.Username = logon.Username;
    connection_.Password = logon.Password;
    connection_.Database = logon.Database;
    connection_.UseUnicode = logon.UseUnicode;

    SetupEditor(*ui_->edtSql, false);
    SetLexerByExtension(*ui_->edtSql, ".sql");
    ui_->SqlGrid->SetDialogs(dialogs);
    // The navigator is built with Post and Cancel and placed at the top of the grid panel.
    navigator_ = new TDBNavigator(*ui_->SqlGrid, true, ui_->pnlGrid);
    ui_->layGrid->insertWidget(0, navigator_);
    connect(navigator_, &TDBNavigator::postClicked, this, &TSqlForm::PostEdits);
    // Cancel discards the result's cached edits; there is nothing to discard while no result
    // exists.
    connect(navigator_, &TDBNavigator::cancelClicked, this, [this] {
        if (result_) result_->CancelEdits();
    });
    status_ = new QLabel(this);
    status_->setObjectName("lblStatus");
    ui_->SqlStatusBar->addWidget(status_, 1);
    // Splits the space between the editor and the grid panel in a 2:3 ratio.
    ui_->splSql->setStretchFactor(0, 2);
    ui_->splSql->setStretchFactor(1, 3);
    BuildToolBar();
    BuildPopups();
    // The grid and the message area both stay hidden until the first run.
    ShowGrid(false);
    ui_->memInfo->hide();
}

TSqlForm::~TSqlForm() {
    // Sets stop_ first so the worker stops after its current statement, then joins it before the
    // result and the connection it uses are destroyed. The grid is detached before its model is
    // destroyed.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    ui_->SqlGrid->SetResult(nullptr);
    result_.reset();
    connection_.Disconnect();
}

void TSqlForm::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("tbSql");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* open = bar->addAction("Open Sql File", this, &TSqlForm::OpenSqlFile);
    recentFiles_ = new QMenu(this);
    recentFiles_->setObjectName("pmRecentSqlFiles");
    connect(recentFiles_, &QMenu::aboutToShow, this, &TSqlForm::FillRecentFiles);
    open->setMenu(recentFiles_);
    // With MenuButtonPopup, a click on the button opens the file dialog, and the arrow shows the
    // recent files.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(open)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addAction("Save Sql", this, &TSqlForm::SaveSql);
    bar->addAction("Clear", this, &TSqlForm::Clear);
    run_ = bar->addAction("Run", this, &TSqlForm::Run);
    // The Run action is added to the window itself. WidgetWithChildrenShortcut then makes F8 and
    // F5 work anywhere in this window, the editor included, but not in other windows.
    run_->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    run_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    run_->setToolTip("Run (F8, F5)");
    addAction(run_);
    wordWrap_ = bar->addAction("Word Wrap");
    wordWrap_->setCheckable(true);
    // SetWordWrap only sets the check state when it differs, so calling it from code does not
    // trigger a second round of toggled.
    connect(wordWrap_, &QAction::toggled, this, &TSqlForm::SetWordWrap);
    ui_->laySql->insertWidget(0, bar);
}

void TSqlForm::BuildPopups() {
    QsciScintilla* editor = ui_->edtSql;
    auto* menu = new QMenu(this);
    menu->setObjectName("pmEditor");
    menu->addAction("Cut", editor, &QsciScintilla::cut);
    menu->addAction("Copy", editor, &QsciScintilla::copy);
    menu->addAction("Paste", editor, &QsciScintilla::paste);
    menu->addAction("Undo", editor, &QsciScintilla::undo);
    menu->addAction("Select All", editor, [editor] { editor->selectAll(true); });
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this,
            [menu, editor](const QPoint& at) { menu->popup(editor->mapToGlobal(at)); });
}

void TSqlForm::FillRecentFiles() {
    // The menu is rebuilt each time it opens from the current list. Each entry captures its file
    // name by value.
    recentFiles_->clear();
    for (const std::string& file : TSqlMruList::Items())
        recentFiles_->addAction(QString::fromStdString(file), this,
                                [this, file] { LoadSqlFile(file); });
}

QsciScintilla* TSqlForm::Editor() const {
    return ui_->edtSql;
}

TPanDBGrid* TSqlForm::Grid() const {
    return ui_->SqlGrid;
}

QPlainTextEdit* TSqlForm::InfoArea() const {
    return ui_->memInfo;
}

std::string TSqlForm::Status() const {
    return status_->text().toStdString();
}

std::string TSqlForm::Info() const {
    return ui_->memInfo->toPlainText().toStdString();
}

bool TSqlForm::InfoIsRed() const {
    // Error text is drawn in red, so checking the text colour tells whether the area currently
    // shows an error.
    return ui_->memInfo->palette().color(QPalette::Text) == QColor(Qt::red);
}

bool TSqlForm::GridShown() const {
    return !ui_->pnlGrid->isHidden();
}

void TSqlForm::SetSql(const std::string& text) {
    ui_->edtSql->setText(QString::fromStdString(text));
}

std::string TSqlForm::Sql() const {
    return EditorText(*ui_->edtSql);
}

void TSqlForm::SetWordWrap(bool on) {
    ui_->edtSql->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    if (wordWrap_->isChecked() != on) wordWrap_->setChecked(on);
}

void TSqlForm::Clear() {
    ui_->edtSql->clear();
}

void TSqlForm::OpenSqlFile() {
    if (auto name = dialogs_.OpenFileName("Open Sql File", kSqlFilter, "")) LoadSqlFile(*name);
}

bool TSqlForm::LoadSqlFile(const std::string& fileName) {
    // Binary mode passes the file's bytes to the editor without line-end translation.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        dialogs_.ShowError("Can not open file \"" + fileName + "\"");
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    SetSql(bytes.str());
    // A file joins the recent list only after it has been read.
    TSqlMruList::Add(fileName);
    return true;
}

void TSqlForm::SaveSql() {
    std::string text = Sql();
    // If the editor is empty, no dialog is shown.
    if (text.empty()) return;
    auto name = dialogs_.SaveFileName("Save Sql", kSqlFilter, "");
    if (!name) return;
    std::string fileName = *name;
    // A name with no extension gets ".sql": "query" becomes "query.sql", while "query.txt" is kept
    // as it is.
    if (std::filesystem::path(fileName).extension().empty()) fileName += ".sql";
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream is checked after close, so a failure to write or close is reported, and the file
    // is not added to the list.
    if (!out) {
        dialogs_.ShowError("Can not write file \"" + fileName + "\"");
        return;
    }
    TSqlMruList::Add(fileName);
    dialogs_.ShowMessage("Sql File \"" + fileName + "\" Saved");
}

void TSqlForm::SetInfo(const std::string& text, bool red) {
    QPalette palette = ui_->memInfo->palette();
    // Not black: the text follows the desktop's palette, a dark one included.
    palette.setColor(QPalette::Text,
                     red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    ui_->memInfo->setPalette(palette);
    ui_->memInfo->setPlainText(QString::fromStdString(text));
    ui_->memInfo->show();
}

void TSqlForm::AddInfo(const std::string& line, bool red) {
    std::string text = Info();
    // One colour applies to the whole area, so once it is red it stays red. For example, "3
    // Affected" added after an error line is also shown in red.
    SetInfo(text.empty() ? line : text + "\n" + line, red || InfoIsRed());
}

void TSqlForm::ShowGrid(bool grid) {
    ui_->pnlGrid->setVisible(grid);
}

void TSqlForm::Run() {
    if (running_) return;
    // The editor's own flag still says "selected" after typing over a
    // selection until its view catches up: what counts is the selected text.
    const QString selected = ui_->edtSql->selectedText();
    std::string text = selected.isEmpty() ? Sql() : selected.toStdString();
    status_->clear();
    ShowGrid(false);
    // Replaced by each progress line the worker sends.
    SetInfo("Executing...", false);
    TLog::Global().Debug(text);
    TDefinedValuesParser parser;
    // Each defined value asks for its value in a "Set Value" box, and the answer is put into the
    // text.
    text = parser.Fill(text, [this](const std::string& name) {
        return dialogs_.InputBox("Set Value", "Enter value for \"" + name + "\"", "");
    });
    // The old result's cursor lives on the connection the run is about to use.
    ui_->SqlGrid->SetResult(nullptr);
    result_.reset();
    // A std::thread that is still joinable must be joined before a new thread is assigned to it,
    // otherwise std::terminate is called.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    run_->setEnabled(false);
    navigator_->setEnabled(false);
    // The worker writes the outcome and Finish reads it after joining. The shared_ptr keeps it
    // alive across the queued call.
    auto outcome = std::make_shared<TSqlRunOutcome>();
    worker_ = std::thread([this, text, outcome] {
        // Widgets may only be touched on the GUI thread, so each progress line is queued there,
        // where it replaces the message text.
        auto progress = [this](const std::string& line) {
            QMetaObject::invokeMethod(
                this, [this, line] { SetInfo(line, false); }, Qt::QueuedConnection);
        };
        *outcome = TSqlRun(connection_, *dialect_).Execute(text, progress, stop_);
        // Posted as the worker's last step, so Finish's join returns almost at once.
        QMetaObject::invokeMethod(
            this, [this, outcome] { Finish(outcome); }, Qt::QueuedConnection);
    });
}

void TSqlForm::Finish(const std::shared_ptr<TSqlRunOutcome>& outcome) {
    if (worker_.joinable()) worker_.join();
    running_ = false;
    run_->setEnabled(true);
    navigator_->setEnabled(true);
    TSqlRunOutcome& o = *outcome;
    // If building the model throws, its message becomes the query's error and is reported through
    // the error branch below.
    if (o.query && o.cursor) {
        try {
            result_ = std::make_unique<TSqlResultModel>(connection_, std::move(o.cursor), true);
        } catch (const std::exception& e) {
            o.error = e.what();
        }
    }
    if (result_) {
        ui_->SqlGrid->SetResult(result_.get());
        ui_->SqlGrid->FitColumns(kMaxColumnWidth);
        ShowGrid(true);
        ui_->memInfo->hide();
        status_->setText(QString::fromStdString(QueryStatusText(o.records, o.seconds)));
    } else if (o.query) {
        // errorBox decides between a message box and a red line in the message area.
        if (o.errorBox)
            dialogs_.ShowError(o.error);
        else
            AddInfo(o.error, true);
    } else {
        // For a script, any error is followed by a blank line, then the affected count (e.g. "3
        // Affected") and the time. The lines after an error stay red.
        if (!o.error.empty()) {
            AddInfo(o.error, true);
            AddInfo("", true);
        }
        AddInfo(std::to_string(o.affected) + " Affected", false);
        AddInfo(SecondsText(o.seconds) + " seconds. ", false);
    }
    emit runFinished();
}

void TSqlForm::PostEdits() {
    // Posting would use connection_, so it is refused while the worker holds it.
    if (!result_ || running_) return;
    std::string error = result_->Post();
    // An empty error means the post succeeded, and nothing is shown.
    if (error.empty()) return;
    AddInfo(error, true);
    AddInfo("", true);
}

}  // namespace velmora
