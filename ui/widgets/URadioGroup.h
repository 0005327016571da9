#pragma once
// A titled group of radio buttons built from a list of item texts, laid out in
// a number of columns; one item is chosen at a time. Designer forms set the
// items and columns as properties.

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace velmora {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    int columns() const { return columns_; }
    void setColumns(int columns);
    // The chosen item, -1 for none.
    int itemIndex() const;
    // Chooses item i (none for -1 or an index out of range) without emitting
    // clicked.
    void setItemIndex(int index);

    // The chosen item's text; empty for none.
    std::string Text() const;
    // Chooses the item with that text (exact comparison); false when there is
    // none, and the choice is left as it was.
    bool SetText(const std::string& text);
    // The radio button of item i (for enabling single items and for tests).
    QAbstractButton* Button(int index) const;

signals:
    // The user chose item i: by mouse, keyboard or the accessibility
    // interface (not setItemIndex or SetText).
    void clicked(int index);

private:
    void Rebuild();

    QStringList items_;
    int columns_ = 1;
    QButtonGroup buttons_;
    bool choosing_ = false;  // in setItemIndex: the change is not the user's
};

}  // namespace velmora
