#pragma once
// Base of sessions: a list of option models saved into one section of a session
// file. The session-file layer adds the backup copy and the recent-file list on
// top of SaveToFile and LoadFromFile.

#include <memory>
#include <string>
#include <vector>

#include "app/UClassRegistry.h"
#include "engine/session/UDataConvertModel.h"

namespace velmora {

// How one kind of session is kept on disk.
struct TSessionFileSetting {
    std::string SubKey;       // recent-session list of the kind
    std::string Filter;       // file-dialog filter
    std::string DefaultExt;   // extension without point, e.g. "rif"
    std::string SectionName;  // the section the models write into, e.g. "Load"
};

class TTaskSession : public TObject {
public:
    TTaskSession() = default;
    TTaskSession(const TTaskSession&) = delete;
    TTaskSession& operator=(const TTaskSession&) = delete;

    // FileName := path; an existing file is first copied to path + ".bak";
    // the path goes to the front of the kind's recent list; every model
    // writes its keys (SaveModels).
    virtual void SaveToFile(const std::string& path);
    // FileName := path; the path goes to the front of the recent list; every
    // model reads its keys from SectionName and runs its AfterLoad, in model
    // order.
    virtual void LoadFromFile(const std::string& path);
    // Same number of models and each model equal to its counterpart.
    virtual bool Equals(const TTaskSession& other) const;
    // Every model writes its keys into SectionName of `path`, in model order.
    virtual void SaveModels(const std::string& path) const;
    // Nothing worth saving yet.
    virtual bool IsEmpty() const = 0;
    // A new session of the same kind, with default models.
    virtual std::unique_ptr<TTaskSession> CreateSame() const = 0;
    // For captions and the log.
    virtual std::string GetDescription() const = 0;

    // Filter, DefaultExt and SectionName from the kind's file setting.
    void SetFileSetting(const TSessionFileSetting& setting);
    // True without a file name; otherwise whether a fresh session of the same kind
    // loaded from the file differs from this one.
    bool IsModified() const;
    // FileName when set, else GetDescription.
    std::string GetCaption() const;

    // Adds path to the front of the kind's recent-session list (at most
    // kRecentListSize entries); nothing when the kind has no list.
    void AddToRecentList(const std::string& path) const;
    static constexpr std::size_t kRecentListSize = 10;

    std::string RecentListKey;            // user-store key of the recent list; empty for none
    std::string Filter;                   // file-dialog filter of the kind
    std::string DefaultExt;               // extension of the kind, without point
    std::string SectionName = "Convert";  // used when the kind has no file setting
    std::string FileName;                 // empty until saved or loaded

    // The session's option models, owned, in save order.
    std::vector<std::unique_ptr<TDataConvertModel>> Models;
};

}  // namespace velmora
