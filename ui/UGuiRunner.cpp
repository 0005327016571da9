#include "UGuiRunner.h"

#include <QApplication>
#include <QMessageBox>

#include "app/UApp.h"
#include "ui/UWindowSessionObjectFactory.h"

namespace velmora {

void InstallGuiHooks() {
    RegisterWindowClasses();
    auto& hooks = TAppHooks::Get();
    hooks.ShowError = [](const std::string& message) {
        QMessageBox::critical(nullptr, "Velmora", QString::fromStdString(message));
    };
    // The main window is not built yet; until it is, window mode says so.
}

}  // namespace velmora
