// velmora: with arguments it runs headless from the command line; without, it
// opens the main window. The layers above app/ are wired in here.
#include "app/UVelmora.h"
#include "automation/UAutomation.h"

#ifdef VELMORA_WITH_UI
#include "ui/shell/UGuiRunner.h"
#endif

int main(int argc, char** argv) {
    velmora::InstallCmdLineHooks();
#ifdef VELMORA_WITH_UI
    velmora::InstallGuiHooks();
#endif
    return velmora::VelmoraMain(argc, argv);
}
