#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class LoginFrm;
class QWidget;

// The start-up step that the splash window runs once, one second after its load: a broken
// recording is cleared, a waiting update goes to the updater, the folders and program files are
// checked, the language database opens, the translation language is asked for at the first start,
// the language globals are set; then ContinueStartUp checks the update page (asked for beside these
// steps) and either leaves the program to the updater or opens the main window. The step stops as
// soon as the splash window is gone (the user confirmed the exit during one of its waits, or the
// program is ending).
class StartUpSequence {
public:
    explicit StartUpSequence(LoginFrm* splash);

    void run();
    void ContinueStartUp();

    // Sees each step by name as it begins (tests); a routine that throws makes that step fail.
    using StepObserver = std::function<void(const QString& step)>;
    static void SetStepObserver(StepObserver observer);

    // Loads the main window (its load sets FormsModule::MainWindowLoaded and publishes its
    // endpoint) and returns it, not yet shown. The program's main installs it.
    using MainWindowLoader = std::function<QWidget*()>;
    static void SetMainWindowLoader(MainWindowLoader loader);

    // How much longer than the start-up step the start waits for the update page, which the program
    // entry asked for as it started, two seconds before: an unanswered page costs the start about that
    // much, which leaves a loaded machine room within a second.
    static constexpr int UpdateWaitAfterStartMs = 600;

    // Texts of the program's own messages.
    static QString MissingFilesMessage();
    static QString MainWindowMissingMessage();

private:
    // Runs one step; false when the start must not go on (the step said so, or the splash is gone).
    // A step that throws is reported as failing what it was for, and the start goes on.
    bool step(const QString& name, const QString& purpose, const std::function<bool()>& body);
    bool stopped() const;
    // Waits while window events run; the wait ends early when the splash goes.
    void waitSeconds(int seconds);
    void closeSplash();
    void showError(const QString& text);

    bool EndBrokenRecordingStep();
    bool WaitingUpdateStep();
    bool HelperFilesStep();
    bool LanguageDatabaseStep();
    bool SelectLanguageStep();

    QPointer<LoginFrm> m_splash;
};
