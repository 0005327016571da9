#pragma once
// Wires the Qt window layer into the application object.

#include <string>

namespace velmora {

class TConvertWizard;
class TDBObjectFactory;
class TDialogs;
class TMainForm;
class TWindowSessionObjectFactory;

// Installs the window-mode hooks (RunGUI, ShowError).
void InstallGuiHooks();

// The source a wizard opens with, set on its first page as the user would set
// it: the one-file wizard's file (loaded at once), or the folder wizard's
// folder and filter.
void PresetWizardSource(TConvertWizard& wizard, const std::string& source,
                        const std::string& filter);

// Gives the main window its way into the wizards: each import or open-session
// command runs a wizard of its kind, modal, to its end (a saved URL session on
// its URL page); the save dialog's "Save && Make Batch File" opens the
// batch-file dialog. Errors are shown through dialogs. All must outlive form.
void ConnectWizards(TMainForm& form, TWindowSessionObjectFactory& sessions,
                    TDBObjectFactory& target, TDialogs& dialogs);

}  // namespace velmora
