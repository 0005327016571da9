#pragma once
// Every message box, question, input box and file dialog of the window layer
// goes through TDialogs, so that tests can answer them and read their exact
// texts. TQtDialogs shows the real ones.
//
// File filters are given as the program's own filter texts: pairs of a
// description and its patterns joined by "|" ("RDF files (*.ttl)|*.ttl|All
// files (*.*)|*.*"); the Qt implementation turns them into Qt's form.

#include <optional>
#include <string>

class QFont;
class QWidget;

namespace velmora {

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // An information box with OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // An error box with OK (failures that reach the window's event handling).
    virtual void ShowError(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    // A confirmation with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& question) = 0;
    // A line of text; nullopt when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& value) = 0;
    // A file to open, a file to save to, a folder; nullopt when cancelled.
    virtual std::optional<std::string> OpenFileName(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& initial) = 0;
    virtual std::optional<std::string> SaveFileName(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& initial) = 0;
    virtual std::optional<std::string> FolderName(const std::string& title,
                                                  const std::string& initial) = 0;
    // The outcome of statements and their text ("Sql Message": the message
    // above, the SQL below, "Close"), modal.
    virtual void ShowSqlMessage(const std::string& message, const std::string& sql) = 0;
    // A long text to read ("Text"), modal.
    virtual void ShowText(const std::string& text) = 0;
    // A font dialog starting at `font`; true (and `font` changed) on OK.
    virtual bool ChooseFont(QFont& font) = 0;

    // The file a session is saved to, chosen in "Save Session" under `label`
    // from `fileName`, following the dialog's name rules (see
    // USaveSessionDlg.h); makeBatch tells that "Save && Make Batch File" closed
    // it (offered only when `batch`). Nullopt when cancelled. Here: the file
    // dialog, asked again until the name passes.
    struct TSessionFileChoice {
        std::string Path;
        bool MakeBatch = false;
    };
    virtual std::optional<TSessionFileChoice> SaveSessionFile(const std::string& label,
                                                              const std::string& fileName,
                                                              const std::string& filter,
                                                              const std::string& defaultExt,
                                                              bool batch);
};

// Shows message through dialogs, then puts the focus on control (when there is
// one): the control the message is about.
void ShowMessageAt(TDialogs& dialogs, QWidget* control, const std::string& message);

// The program's filter text in Qt's form: "desc (p1 p2);;desc (p)". A
// description that already ends in parentheses loses them, so that Qt takes
// the patterns from the pair and not from the caption.
std::string QtFileFilter(const std::string& filter);

class TQtDialogs : public TDialogs {
public:
    // Dialogs are centred on parent (not owned; may be null).
    explicit TQtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    bool AskOkCancel(const std::string& question) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
    std::optional<std::string> OpenFileName(const std::string& title, const std::string& filter,
                                            const std::string& initial) override;
    std::optional<std::string> SaveFileName(const std::string& title, const std::string& filter,
                                            const std::string& initial) override;
    std::optional<std::string> FolderName(const std::string& title,
                                          const std::string& initial) override;
    void ShowSqlMessage(const std::string& message, const std::string& sql) override;
    void ShowText(const std::string& text) override;
    bool ChooseFont(QFont& font) override;
    // The "Save Session" dialog.
    std::optional<TSessionFileChoice> SaveSessionFile(const std::string& label,
                                                      const std::string& fileName,
                                                      const std::string& filter,
                                                      const std::string& defaultExt,
                                                      bool batch) override;

private:
    QWidget* parent_;
};

}  // namespace velmora
