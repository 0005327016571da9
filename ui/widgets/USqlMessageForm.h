#pragma once
// "Sql Message": the outcome of statements (a message) above their SQL text,
// read-only, with "Close". The create-table dialog shows its result in it.

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class SqlMessageForm;
}

namespace velmora {

class TSqlMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);
    ~TSqlMessageForm() override;

    void SetMessage(const std::string& message, const std::string& sql);
    std::string Message() const;
    std::string Sql() const;

private:
    std::unique_ptr<Ui::SqlMessageForm> ui_;
};

}  // namespace velmora
