#pragma once
// Wires the headless command line into the application object.

namespace velmora {

// Installs the command-line hook of the application object.
void InstallCmdLineHooks();

}  // namespace velmora
