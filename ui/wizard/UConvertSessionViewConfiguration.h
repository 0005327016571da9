#pragma once
// The wiring of one session to one wizard: the eight controllers of the
// session's parts, bound to the session's option models and initialised with
// the UI package's parts, and the agent that saves and loads the session file.
//
// The controllers, in this order (which is also the order of loading, saving
// and validating): source area, destination area, item map, field map,
// preview, rows selection, execution, miscellaneous. A change of the source
// area refreshes the destination area, item map, field map and preview; a
// change of the destination area refreshes the item map and field map; a
// change of the field map refreshes the preview.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TConvertMiscController;
class TConvertRowsSelectController;
class TConvertSession;
class TConvertUIPackage;
class TDataConvertController;
class TDestSetController;
class TDialogs;
class TFieldMapController;
class TNullItemMapController;
class TNullPreviewController;
class TSessionExecuteController;
class TSourceSetController;
class TWindowSessionObjectFactory;

// The controllers of a session in order (not owned).
class TConvertSessionFormMapper {
public:
    void Add(TDataConvertController* controller) { controllers_.push_back(controller); }
    // LoadSessionOptions of each, in order.
    void LoadAll();
    // SaveSessionOptions of each, in order.
    void SaveAll();
    // Validate of each, stopping at the first that is not valid.
    bool ValidateAll();
    const std::vector<TDataConvertController*>& Controllers() const { return controllers_; }

private:
    std::vector<TDataConvertController*> controllers_;
};

// Saves and loads the session of a window.
class TConvertSessionSaveLoadAgent {
public:
    // mapper and dialogs: not owned, must outlive the agent.
    TConvertSessionSaveLoadAgent(TConvertSessionFormMapper& mapper, TDialogs& dialogs)
        : mapper_(mapper), dialogs_(dialogs) {}
    void SetSession(TConvertSession* session) { session_ = session; }

    // The page values into the session. When it is worth saving and differs
    // from its file, asks "Save changed session now?" with its caption; on Yes
    // validates and saves. True when the window may close: not asked, No,
    // saved, or an error inside (which is logged); false when invalid.
    bool SaveIfChanged();
    // Validates (false when invalid), takes the page values and saves.
    bool Save();
    // The session loads the file; the pages are filled from it.
    void Load(const std::string& path);
    // Asks for the file name ("Save Session (" + caption + ")") until the name
    // is acceptable or the dialog is cancelled, and saves there; when the
    // dialog asked for a batch file too, OnMakeBatchFile gets the session
    // file. True when the session's file exists afterwards.
    bool SaveSessionAs();

    // Opens the batch file dialog for a saved session file; while it is not
    // set, the save dialog does not offer "Save && Make Batch File".
    std::function<void(const std::string& sessionFile)> OnMakeBatchFile;

private:
    TConvertSessionFormMapper& mapper_;
    TDialogs& dialogs_;
    TConvertSession* session_ = nullptr;
};

class TConvertSessionViewConfiguration {
public:
    // session, package and factory must outlive the configuration; the
    // package's parts must have found their controls.
    TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& package,
                                     TWindowSessionObjectFactory& factory);
    ~TConvertSessionViewConfiguration();
    TConvertSessionViewConfiguration(const TConvertSessionViewConfiguration&) = delete;
    TConvertSessionViewConfiguration& operator=(const TConvertSessionViewConfiguration&) = delete;

    // Every controller stores its page into its model.
    void SaveAllOptions();
    // The session loads the file, then every controller fills its page; a
    // failing controller stops it with "Can not load session".
    void LoadSessionFile(const std::string& path);
    // Validates, stores and offers the save dialog.
    bool SaveSession();
    bool Execute();
    void Stop();
    void ViewDestination();
    // True when the wizard may close (a changed session was offered for saving).
    bool CheckSaveOnClose();

    TSourceSetController& SourceArea() const { return *sourceArea_; }
    TDestSetController& DestArea() const { return *destArea_; }
    TNullItemMapController& ItemMap() const { return *itemMap_; }
    TFieldMapController& FieldMap() const { return *fieldMap_; }
    TNullPreviewController& Preview() const { return *preview_; }
    TConvertRowsSelectController& RowsSelect() const { return *rowsSelect_; }
    TSessionExecuteController& ExecuteController() const { return *execute_; }
    TConvertMiscController& Misc() const { return *misc_; }
    TConvertSessionFormMapper& FormMapper() { return mapper_; }
    TConvertSessionSaveLoadAgent& Agent() { return agent_; }
    TConvertSession& Session() const { return session_; }

private:
    TConvertSession& session_;
    TConvertUIPackage& package_;
    std::unique_ptr<TSourceSetController> sourceArea_;
    std::unique_ptr<TDestSetController> destArea_;
    std::unique_ptr<TNullItemMapController> itemMap_;
    std::unique_ptr<TFieldMapController> fieldMap_;
    std::unique_ptr<TNullPreviewController> preview_;
    std::unique_ptr<TConvertRowsSelectController> rowsSelect_;
    std::unique_ptr<TSessionExecuteController> execute_;
    std::unique_ptr<TConvertMiscController> misc_;
    TConvertSessionFormMapper mapper_;
    TConvertSessionSaveLoadAgent agent_;
};

}  // namespace velmora
