#include "ui/widgets/URadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

namespace velmora {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {
    buttons_.setExclusive(true);
    new QGridLayout(this);
    // The settled choice, however it was made: a click, the keyboard, or the
    // accessibility interface's toggle (which clicks nothing).
    connect(&buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !choosing_) emit clicked(id);
    });
}

void TRadioGroup::setItems(const QStringList& items) {
    items_ = items;
    Rebuild();
}

void TRadioGroup::setColumns(int columns) {
    columns_ = std::max(1, columns);
    Rebuild();
}

void TRadioGroup::Rebuild() {
    int chosen = itemIndex();
    for (QAbstractButton* button : buttons_.buttons()) {
        buttons_.removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    int rows = (static_cast<int>(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->setObjectName(objectName() + "_" + QString::number(i));
        buttons_.addButton(button, i);
        // Filled column by column, as a radio group with columns reads.
        grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    setItemIndex(chosen);
}

int TRadioGroup::itemIndex() const {
    return buttons_.checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    choosing_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{choosing_};
    if (QAbstractButton* button = buttons_.button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift that to clear it.
    buttons_.setExclusive(false);
    for (QAbstractButton* button : buttons_.buttons()) button->setChecked(false);
    buttons_.setExclusive(true);
}

std::string TRadioGroup::Text() const {
    int i = itemIndex();
    return i < 0 ? std::string() : items_[i].toStdString();
}

bool TRadioGroup::SetText(const std::string& text) {
    int i = static_cast<int>(items_.indexOf(QString::fromStdString(text)));
    if (i < 0) return false;
    setItemIndex(i);
    return true;
}

QAbstractButton* TRadioGroup::Button(int index) const {
    return buttons_.button(index);
}

}  // namespace velmora
