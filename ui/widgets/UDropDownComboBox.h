#pragma once
// A combo box that says when its list is about to drop down, so that the list
// can be filled at that moment (the databases of a server, for instance).

#include <QComboBox>

namespace velmora {

class TDropDownComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override {
        emit dropDown();
        QComboBox::showPopup();
    }

signals:
    // Before the list shows; handlers may change the items.
    void dropDown();
};

}  // namespace velmora
