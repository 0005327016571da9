#pragma once
// The conversion wizards: a row of pages shown one at a time, from the source
// to the run. TConvertWizard fixes what every wizard shares (destination,
// summary and convert pages, moving between pages, running, stopping,
// closing); T1To1Wizard adds the file (and for a URL the download) page of
// "RdfToTable", TNTo1Wizard the folder and first-file pages of
// "RdfSetToTable". All page logic lives in the controllers, which the session
// object factory creates over the pages.
//
// A wizard is modal to the application: Run shows its first page and returns
// when the wizard has closed, which happens as soon as any page closes. The
// pages after the first take the first one's place without a modal loop of
// their own. The run goes on a worker thread; the convert page stays modal
// meanwhile and only "Stop" (and, once stopped, "Close") acts on it.

#include <QEventLoop>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "engine/session/UConvertTypeOptions.h"
#include "ui/wizard/UWizardDlg.h"

namespace velmora {

class TConvertDlg;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertUIPackage;
class TOpenUrlDlg;
class TSummaryDlg;
class TWindowSessionObjectFactory;

class TConvertWizard {
public:
    virtual ~TConvertWizard();
    TConvertWizard(const TConvertWizard&) = delete;
    TConvertWizard& operator=(const TConvertWizard&) = delete;

    // Shows the first page; returns when the wizard has closed.
    void Run();
    // Loads a session file into the pages ("Load session file: " at debug
    // level), then ShowLoadedSession.
    void OpenSessionFile(const std::string& fileName);
    // A loaded session opens on its summary.
    virtual void ShowLoadedSession();
    // The summary page, told the destination's connection.
    void ShowSummary();

    // Run and ShowLoadedSession only show their page and return at once (for
    // tests and screenshots, which act on the pages themselves).
    bool Modeless = false;
    // All pages have closed.
    bool Closed() const { return closed_; }

    TConvertSession& Session() const { return *session_; }
    TConvertUIPackage& UIPackage() const { return *uiPackage_; }
    TConvertSessionViewConfiguration& ViewConfiguration() const { return *viewConfiguration_; }
    const TWizardSteps& Steps() const { return steps_; }
    const std::vector<std::unique_ptr<TWizardDlg>>& Pages() const { return pages_; }
    TWizardDlg* DestPage() const { return destPage_; }
    TSummaryDlg* SummaryPage() const { return summaryPage_; }
    TConvertDlg* ConvertPage() const { return convertPage_; }
    // The page on screen; null once closed.
    TWizardDlg* CurrentPage() const;

protected:
    // type: kept (not owned), must outlive the wizard, as must factory.
    TConvertWizard(const TConvertTypeOptions& type, TWindowSessionObjectFactory& factory);
    // Builds the wizard: pages, UI package, parts placed, session, controllers,
    // steps. The final class's constructor calls it.
    void Build();

    virtual void CreateSourcePages() = 0;
    virtual void AfterDestPageCreated() = 0;
    virtual void FillSteps() = 0;
    virtual void PlaceParts() = 0;
    virtual void AfterSessionCreated() {}
    virtual void AfterUIPackageCreated() {}
    virtual void DestNext();

    // Appends a page, wired to go back and to close the wizard.
    TWizardDlg* AddPage(std::unique_ptr<TWizardDlg> page);
    // Shows `page` (in front, modal to the application) and hides the others.
    void ShowPage(TWizardDlg* page);
    // Shows `page`; unless Modeless, waits until the wizard has closed.
    void RunFrom(TWizardDlg* page);
    // The destination area and column map on the destination page, rows
    // selection, miscellaneous and preview on the summary page, the run on the
    // convert page.
    void PlacePagesAfterSource();
    // Runs work; an error it throws is shown and the page stays where it is.
    void Guarded(const std::function<void()>& work);

    const TConvertTypeOptions& type_;
    TWindowSessionObjectFactory& factory_;
    TWizardSteps steps_;

private:
    void StartConversion();
    void RunEnded(bool succeeded, const std::string& error);
    void Stop();
    bool CheckSaveOnClose();
    void GoBack(TWizardDlg* page);
    void CloseAll(TWizardDlg* page);

    std::vector<std::unique_ptr<TWizardDlg>> pages_;
    TWizardDlg* destPage_ = nullptr;
    TSummaryDlg* summaryPage_ = nullptr;
    TConvertDlg* convertPage_ = nullptr;
    std::unique_ptr<TConvertUIPackage> uiPackage_;
    std::unique_ptr<TConvertSession> session_;
    std::unique_ptr<TConvertSessionViewConfiguration> viewConfiguration_;
    QEventLoop loop_;
    bool closing_ = false;
    bool closed_ = false;
};

// "RdfToTable": one file, or a file downloaded first from a URL (store type
// "Url"), into one table.
class T1To1Wizard : public TConvertWizard {
public:
    T1To1Wizard(const TConvertTypeOptions& type, TWindowSessionObjectFactory& factory);

    // A URL session opens on its URL page with the address and the file name.
    void ShowLoadedSession() override;

    TOpenUrlDlg* UrlPage() const { return urlPage_; }
    TWizardDlg* SourcePage() const { return sourcePage_; }

protected:
    void CreateSourcePages() override;
    void AfterDestPageCreated() override {}
    void FillSteps() override;
    void PlaceParts() override;

private:
    bool IsUrl() const { return type_.SourceStoreType == "Url"; }
    void UrlNext();
    void AfterDownload();
    void SourceNext();

    TOpenUrlDlg* urlPage_ = nullptr;
    TWizardDlg* sourcePage_ = nullptr;
};

// "RdfSetToTable": the files of a folder into one table.
class TNTo1Wizard : public TConvertWizard {
public:
    TNTo1Wizard(const TConvertTypeOptions& type, TWindowSessionObjectFactory& factory);

    TWizardDlg* FolderPage() const { return folderPage_; }
    TWizardDlg* FirstFilePage() const { return firstFilePage_; }
    bool HasFirstFilePage() const { return firstFilePage_ != nullptr; }

protected:
    void CreateSourcePages() override;
    void AfterDestPageCreated() override {}
    void FillSteps() override;
    void PlaceParts() override;
    // The run's destination takes the rows of many files.
    void AfterSessionCreated() override;

private:
    void FolderNext();
    void FirstFileNext();

    TWizardDlg* folderPage_ = nullptr;
    TWizardDlg* firstFilePage_ = nullptr;
};

// The wizard for a conversion type: "RdfToTable" or "RdfSetToTable".
std::unique_ptr<TConvertWizard> NewConvertWizard(const TConvertTypeOptions& type,
                                                 TWindowSessionObjectFactory& factory);

}  // namespace velmora
