#pragma once
// Wires the Qt window layer into the application object.

namespace velmora {

class TDBObjectFactory;
class TDialogs;
class TMainForm;
class TWindowSessionObjectFactory;

// Installs the window-mode hooks (RunGUI, ShowError).
void InstallGuiHooks();

// Gives the main window its way into the wizards: each import or open-session
// command runs a wizard of its kind, modal, to its end (a saved URL session on
// its URL page); the save dialog's "Save && Make Batch File" opens the
// batch-file dialog. Errors are shown through dialogs. All must outlive form.
void ConnectWizards(TMainForm& form, TWindowSessionObjectFactory& sessions,
                    TDBObjectFactory& target, TDialogs& dialogs);

}  // namespace velmora
