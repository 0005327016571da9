#pragma once
// Stand-ins for the parts whose pages come with the later wizard steps (the
// table destination, the column map, the run, and their pages), registered
// under the names the factory creates them by. They record what the session
// view configuration asks of them.

#include <string>
#include <vector>

#include "automation/UConvertSessionObjectFactory.h"
#include "ui/parts/UDestSetController.h"
#include "ui/parts/UPartControllers.h"
#include "ui/wizard/UWizardDlg.h"

namespace velmora::test {

// Every call of every fake, in order ("TableDest.SourceChanged").
inline std::vector<std::string>& FakeCalls() {
    static std::vector<std::string> calls;
    return calls;
}

class FakeTableDestController : public TDestController {
public:
    void LoadOptions() override { FakeCalls().push_back("TableDest.Load"); }
    void SaveOptions() override { FakeCalls().push_back("TableDest.Save"); }
    void SourceChanged() override { FakeCalls().push_back("TableDest.SourceChanged"); }
    void ViewDestination() override { FakeCalls().push_back("TableDest.ViewDestination"); }
};

class FakeFieldMapController : public TFieldMapController {
public:
    void RefreshFromSource() override { FakeCalls().push_back("FieldMap.RefreshFromSource"); }
    void RefreshFromDest() override { FakeCalls().push_back("FieldMap.RefreshFromDest"); }
};

class FakeExecuteController : public TSessionExecuteController {
public:
    void SetSession(TConvertSession* session) override { Session = session; }
    bool Execute() override { return FakeCalls().push_back("Execute"), true; }
    void Stop() override { FakeCalls().push_back("Stop"); }
    TConvertSession* Session = nullptr;
};
class FakeNItemExecuteController : public FakeExecuteController {};

// Pages of the later steps: plain wizard pages under their names.
template <int N>
class FakePage : public TWizardDlg {};

inline void RegisterLaterStepFakes() {
    auto name = [](const char* n) { return TConvertSessionObjectFactory::QualifiedClass(n); };
    TClassRegistry::Register<FakeTableDestController>(name("TableDestController"));
    TClassRegistry::Register<FakeFieldMapController>(name("TableFieldMapController"));
    TClassRegistry::Register<FakeExecuteController>(name("ConvertSessionExecuteController"));
    TClassRegistry::Register<FakeNItemExecuteController>(
        name("NItemConvertSessionExecuteController"));
    TClassRegistry::Register<FakePage<1>>(name("SetTableDlg"));
    TClassRegistry::Register<FakePage<2>>(name("PreviewSummaryDlg"));
    TClassRegistry::Register<FakePage<3>>(name("SimpleSummaryDlg"));
    TClassRegistry::Register<FakePage<4>>(name("OutputAllDlg"));
    TClassRegistry::Register<FakePage<5>>(name("OutputDlg"));
}

}  // namespace velmora::test
