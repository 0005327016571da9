#pragma once
// The tab strip of the main window's child windows. Every child window lives
// in a sub-window of the MDI area and has one tab; tab and sub-window find
// each other by the sub-window's address kept as the tab's data.
//
// Opening a window maximises it and adds its tab; closing one removes the tab
// and activates the tab to its left (the last tab when the first one
// closed); the strip hides when no tab is left. Clicking a tab brings its
// window to the front; right-clicking activates it and opens "Close" and
// "Rename". Neither the strip nor the area is owned: both belong to the main
// window, which outlives the pager.

#include <QObject>
#include <optional>
#include <string>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPoint;
class QTabBar;
class QWidget;

namespace velmora {

class TMDIPager : public QObject {
    Q_OBJECT

public:
    TMDIPager(QTabBar& tabs, QMdiArea& area, QObject* parent = nullptr);

    // Puts content into a new maximised sub-window with a tab titled title;
    // the sub-window owns content and is freed when it closes.
    QMdiSubWindow* Open(QWidget* content, const std::string& title);

    int Count() const;
    // The tab of a sub-window; -1 when it has none.
    int IndexOf(const QMdiSubWindow* window) const;
    QMdiSubWindow* WindowAt(int index) const;
    std::string TabText(int index) const;
    int CurrentIndex() const;
    QTabBar& Tabs() const { return tabs_; }
    QMdiArea& Area() const { return area_; }

    // The tab pop-up's commands on a tab.
    void CloseTab(int index);
    // Asks for the new name ("Rename Tab Name") and applies it.
    void RenameTab(int index);
    // A name that is not blank renames the tab and the window; true then.
    bool ApplyName(int index, const std::optional<std::string>& name);

    // The Window menu's commands.
    void Cascade();
    void TileHorizontally();  // one above the other, each as wide as the area
    void TileVertically();    // side by side, each as high as the area
    void Arrange();           // the minimised windows in a row along the bottom
    void MinimizeAll();
    void CloseAll();

    QMenu* TabMenu() const { return tabMenu_; }

signals:
    // The number of tabs changed (the Window commands follow it).
    void countChanged(int count);

private:
    void Activate(int index);
    // The windows that are not minimised side by side, or one above the other.
    void Tile(bool sideBySide);
    void WindowGone(QObject* window);
    void WindowActivated(QMdiSubWindow* window);
    void ShowTabMenu(const QPoint& pos);

    QTabBar& tabs_;
    QMdiArea& area_;
    QMenu* tabMenu_;
    int menuIndex_ = -1;  // the tab the pop-up was opened on
    bool syncing_ = false;
    bool tabsGone_ = false;
};

}  // namespace velmora
