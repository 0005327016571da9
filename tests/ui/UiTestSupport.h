#pragma once
// Helpers of the window-layer tests: dialogs answered from a script, with
// every text they were shown kept for comparison; event processing until a
// condition holds.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QThread>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets/UDialogs.h"

namespace velmora::test {

class TScriptedDialogs : public TDialogs {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    bool AskYesNo(const std::string& question) override {
        Questions.push_back(question);
        return Answers.empty() ? false : Pop(Answers);
    }
    bool AskOkCancel(const std::string& question) override { return AskYesNo(question); }
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override {
        InputCaptions.push_back(caption);
        Prompts.push_back(prompt);
        return NextName();
    }
    std::optional<std::string> OpenFileName(const std::string& title, const std::string& filter,
                                            const std::string& initial) override {
        Filters.push_back(filter);
        return NextName();
    }
    std::optional<std::string> SaveFileName(const std::string& title, const std::string& filter,
                                            const std::string& initial) override {
        Titles.push_back(title);
        Filters.push_back(filter);
        return NextName();
    }
    std::optional<std::string> FolderName(const std::string& title,
                                          const std::string& initial) override {
        return NextName();
    }
    void ShowSqlMessage(const std::string& message, const std::string& sql) override {
        SqlMessages.push_back({message, sql});
    }
    void ShowText(const std::string& text) override { Texts.push_back(text); }
    bool ChooseFont(QFont& font) override {
        if (Fonts.empty()) return false;
        font = Pop(Fonts);
        return true;
    }

    std::vector<std::string> Messages, Errors, Questions, InputCaptions, Prompts, Titles, Filters,
        Texts;
    std::vector<std::pair<std::string, std::string>> SqlMessages;  // (message, sql)
    std::deque<bool> Answers;  // for AskYesNo and AskOkCancel; No / Cancel when empty
    std::deque<QFont> Fonts;   // for ChooseFont; cancel when empty
    std::deque<std::optional<std::string>>
        Names;  // for the name and input dialogs; cancel when empty

private:
    template <class T>
    static T Pop(std::deque<T>& queue) {
        T value = queue.front();
        queue.pop_front();
        return value;
    }
    std::optional<std::string> NextName() { return Names.empty() ? std::nullopt : Pop(Names); }
};

// The message of the std::exception that work throws; "no error" when none.
inline std::string ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Processes events until done() holds or timeoutMs pass; returns done().
inline bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

// Once a modal dialog of type T is up (a command shows it with exec), calls
// act on it; act must close it. Polls from the dialog's own event loop, so it
// is set up before the command runs. The timer goes with the dialog's close
// or after timeoutMs.
template <class T>
void WhenModal(std::function<void(T*)> act, int timeoutMs = 20000) {
    auto* timer = new QTimer();
    auto* started = new QElapsedTimer();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, act, timeoutMs] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && started->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        delete started;
        if (dialog) act(dialog);
    });
    timer->start(10);
}

}  // namespace velmora::test
