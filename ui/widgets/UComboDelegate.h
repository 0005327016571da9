#pragma once
// A grid cell edited in a combo box: a list of choices, free text allowed or
// not. The cell keeps the chosen text.

#include <QComboBox>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <utility>

namespace velmora {

class TComboDelegate : public QStyledItemDelegate {
public:
    // items: the choices, asked for whenever an editor opens.
    TComboDelegate(std::function<QStringList()> items, bool editable, QObject* parent)
        : QStyledItemDelegate(parent), items_(std::move(items)), editable_(editable) {}
    TComboDelegate(QStringList items, bool editable, QObject* parent)
        : TComboDelegate([items = std::move(items)] { return items; }, editable, parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(items_());
        box->setEditable(editable_);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        QString text = index.data(Qt::EditRole).toString();
        int at = box->findText(text);
        if (at >= 0)
            box->setCurrentIndex(at);
        else if (editable_)
            box->setEditText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    std::function<QStringList()> items_;
    bool editable_;
};

}  // namespace velmora
