#pragma once
// What the application object lends to the parts of a session: its factories
// and the few settings a run reads. It takes the place of process-wide handles:
// the application owns one, fills it as it constructs its factories, and hands
// it to the session object factory, which binds every session it makes to it;
// a test builds its own. The objects it points at belong to the application and
// outlive every session.

namespace velmora {

class TAppDBFactory;
class TAppConvertFactory;

struct TAppContext {
    // Window mode: a session remembers a downloaded source file instead of
    // fetching it again, and a run keeps a copy of its session.
    bool GUIMode = false;
    TAppDBFactory* SourceDBFactory = nullptr;  // none in this application
    TAppDBFactory* TargetDBFactory = nullptr;
    TAppConvertFactory* SourceConvertFactory = nullptr;
    TAppConvertFactory* TargetConvertFactory = nullptr;
    // The database reader gives date and time columns in a standard form.
    bool UseStandardDateTimeFormat = false;
    // The largest number of rows between two progress display updates.
    int ProgressStepCap = 1000;
    // A source without rows is skipped instead of written: the
    // "NotCreateEmptyExportFile" setting, taken when the application starts.
    bool SkipEmptySource = false;
};

}  // namespace velmora
