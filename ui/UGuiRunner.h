#pragma once
// Wires the Qt window layer into the application object.

namespace velmora {

// Installs the window-mode hooks (RunGUI, ShowError).
void InstallGuiHooks();

}  // namespace velmora
