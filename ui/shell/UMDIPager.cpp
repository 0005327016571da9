/*
 * Keeps a QTabBar and a QMdiArea in step. Each tab stores its sub-window's address as tab data,
 * and lookups scan the tabs for that address. Both Qt widgets emit signals when either side
 * changes. The syncing_ flag stops those signals from echoing back: Activate, WindowActivated,
 * Open and WindowGone set it around the calls that would re-enter. A window's destroyed signal
 * removes its tab. tabsGone_ stops that once the strip itself has been freed.
 */
#include "ui/shell/UMDIPager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <vector>

#include "ui/shell/UTabRenameDlg.h"

namespace velmora {

TMDIPager::TMDIPager(QTabBar& tabs, QMdiArea& area, QObject* parent)
    : QObject(parent), tabs_(tabs), area_(area), tabMenu_(new QMenu(&tabs)) {
    // The strip stays hidden until Open adds the first tab.
    tabs_.setVisible(false);
    tabs_.setContextMenuPolicy(Qt::CustomContextMenu);
    tabMenu_->setObjectName("pmTab");
    QAction* close = tabMenu_->addAction("Close");
    close->setObjectName("actTabClose");
    QAction* rename = tabMenu_->addAction("Rename");
    rename->setObjectName("actTabRename");
    // menuIndex_ is the tab right-clicked in ShowTabMenu. The menu acts on it even though the
    // pop-up does not block.
    connect(close, &QAction::triggered, this, [this] { CloseTab(menuIndex_); });
    connect(rename, &QAction::triggered, this, [this] { RenameTab(menuIndex_); });
    // A click on the already current tab emits no currentChanged, so tabBarClicked is needed as
    // well.
    connect(&tabs_, &QTabBar::tabBarClicked, this, [this](int index) { Activate(index); });
    connect(&tabs_, &QTabBar::currentChanged, this, [this](int index) { Activate(index); });
    connect(&tabs_, &QTabBar::customContextMenuRequested, this, &TMDIPager::ShowTabMenu);
    connect(&area_, &QMdiArea::subWindowActivated, this, &TMDIPager::WindowActivated);
    // The window's teardown may free the strip before the sub-windows.
    connect(&tabs_, &QObject::destroyed, this, [this] { tabsGone_ = true; });
}

QMdiSubWindow* TMDIPager::Open(QWidget* content, const std::string& title) {
    const QString caption = QString::fromStdString(title);
    content->setWindowTitle(caption);
    QMdiSubWindow* window = area_.addSubWindow(content);
    // Closing frees the sub-window and its content; the destroyed connection below then drops the
    // tab.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A maximised window shows its icon in the menu bar: a document's, not Qt's logo.
    window->setWindowIcon(
        QIcon::fromTheme("text-x-sql", window->style()->standardIcon(QStyle::SP_FileIcon)));
    window->setWindowTitle(caption);
    connect(window, &QObject::destroyed, this, &TMDIPager::WindowGone);
    {
        // The new tab becomes current below, with its window already shown.
        syncing_ = true;
        int index = tabs_.addTab(caption);
        tabs_.setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(window)));
        syncing_ = false;
    }
    window->showMaximized();
    tabs_.setVisible(true);
    // The new tab is last, so count - 1 is its index.
    Activate(tabs_.count() - 1);
    emit countChanged(Count());
    return window;
}

int TMDIPager::Count() const {
    return tabs_.count();
}

int TMDIPager::IndexOf(const QMdiSubWindow* window) const {
    const auto key = reinterpret_cast<quintptr>(window);
    for (int i = 0; i < tabs_.count(); ++i)
        if (tabs_.tabData(i).value<quintptr>() == key) return i;
    return -1;
}

QMdiSubWindow* TMDIPager::WindowAt(int index) const {
    if (index < 0 || index >= tabs_.count()) return nullptr;
    return reinterpret_cast<QMdiSubWindow*>(tabs_.tabData(index).value<quintptr>());
}

std::string TMDIPager::TabText(int index) const {
    return tabs_.tabText(index).toStdString();
}

int TMDIPager::CurrentIndex() const {
    return tabs_.currentIndex();
}

void TMDIPager::CloseTab(int index) {
    // A closed window is freed later, by the event loop; its tab goes now.
    if (QMdiSubWindow* window = WindowAt(index); window && window->close()) WindowGone(window);
}

void TMDIPager::RenameTab(int index) {
    if (index < 0 || index >= tabs_.count()) return;
    TTabRenameDlg dialog(TabText(index), &tabs_);
    if (dialog.exec() == QDialog::Accepted) ApplyName(index, dialog.NewName());
}

bool TMDIPager::ApplyName(int index, const std::optional<std::string>& name) {
    QMdiSubWindow* window = WindowAt(index);
    // A name of nullopt, meaning the dialog gave none, changes nothing.
    if (!window || !name) return false;
    const QString caption = QString::fromStdString(*name);
    tabs_.setTabText(index, caption);
    window->setWindowTitle(caption);
    // The content's title is set too, matching what Open did.
    if (window->widget()) window->widget()->setWindowTitle(caption);
    return true;
}

void TMDIPager::Cascade() {
    area_.cascadeSubWindows();
}

namespace {

// The windows that are not minimised, in tab order.
std::vector<QMdiSubWindow*> Arranged(const TMDIPager& pager) {
    std::vector<QMdiSubWindow*> windows;
    for (int i = 0; i < pager.Count(); ++i) {
        QMdiSubWindow* window = pager.WindowAt(i);
        if (window && !window->isMinimized()) windows.push_back(window);
    }
    return windows;
}

}  // namespace

void TMDIPager::Tile(bool sideBySide) {
    auto windows = Arranged(*this);
    if (windows.empty()) return;
    const QRect area = area_.viewport()->rect();
    const int count = static_cast<int>(windows.size());
    // Integer division: three windows in a 1000-pixel-wide area get 333 each at x 0, 333 and 666,
    // leaving one pixel unused.
    const int width = sideBySide ? area.width() / count : area.width();
    const int height = sideBySide ? area.height() : area.height() / count;
    for (int i = 0; i < count; ++i) {
        // showNormal first takes a window out of its maximised state, so the geometry set next is
        // applied.
        windows[i]->showNormal();
        windows[i]->setGeometry(sideBySide ? i * width : 0, sideBySide ? 0 : i * height, width,
                                height);
    }
}

void TMDIPager::TileHorizontally() {
    Tile(false);
}

void TMDIPager::TileVertically() {
    Tile(true);
}

void TMDIPager::Arrange() {
    const QRect area = area_.viewport()->rect();
    int x = 0;
    for (int i = 0; i < Count(); ++i) {
        QMdiSubWindow* window = WindowAt(i);
        // Only minimised windows are placed, in tab order, each to the right of the previous one
        // along the bottom edge.
        if (!window || !window->isMinimized()) continue;
        const QSize size = window->size();
        window->move(x, area.height() - size.height());
        x += size.width();
    }
}

void TMDIPager::MinimizeAll() {
    for (int i = 0; i < Count(); ++i)
        if (QMdiSubWindow* window = WindowAt(i)) window->showMinimized();
    Arrange();
}

void TMDIPager::CloseAll() {
    // Closing changes the tabs: collect first.
    std::vector<QMdiSubWindow*> windows;
    for (int i = 0; i < Count(); ++i) windows.push_back(WindowAt(i));
    for (QMdiSubWindow* window : windows)
        if (window->close()) WindowGone(window);
}

void TMDIPager::Activate(int index) {
    // Re-entry from the signals of the two calls below ends here, as does activation during Open.
    if (syncing_) return;
    QMdiSubWindow* window = WindowAt(index);
    if (!window) return;
    syncing_ = true;
    tabs_.setCurrentIndex(index);
    area_.setActiveSubWindow(window);
    window->raise();
    syncing_ = false;
}

void TMDIPager::WindowGone(QObject* window) {
    // The strip has already been freed during teardown, so it must not be touched.
    if (tabsGone_) return;
    const auto key = reinterpret_cast<quintptr>(window);
    int index = -1;
    for (int i = 0; i < tabs_.count(); ++i)
        if (tabs_.tabData(i).value<quintptr>() == key) index = i;
    if (index < 0) return;
    // removeTab may change the current tab. Its currentChanged must not activate a window at a
    // shifted index.
    syncing_ = true;
    tabs_.removeTab(index);
    syncing_ = false;
    if (tabs_.count() == 0) {
        tabs_.setVisible(false);
    } else {
        // The tab to the left of the closed one; the last when the first closed.
        Activate(index > 0 ? index - 1 : tabs_.count() - 1);
    }
    emit countChanged(Count());
}

void TMDIPager::WindowActivated(QMdiSubWindow* window) {
    // Activation caused by a click inside the area only moves the tab highlight; Activate's own
    // calls are ignored here.
    if (syncing_ || !window) return;
    const int index = IndexOf(window);
    if (index < 0) return;
    syncing_ = true;
    tabs_.setCurrentIndex(index);
    syncing_ = false;
}

void TMDIPager::ShowTabMenu(const QPoint& pos) {
    const int index = tabs_.tabAt(pos);
    // A click on the empty part of the strip opens no menu.
    if (index < 0) return;
    Activate(index);
    menuIndex_ = index;
    tabMenu_->popup(tabs_.mapToGlobal(pos));
}

}  // namespace velmora
