#pragma once

#include <QDir>
#include <QMessageBox>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Walks the running program from one window to the next. A step opens its window (the call may not
// return until the window closes, as a modal one does), waits until it shows ready, checks every shown
// window for clipped text and parts out of their place, saves a picture of the screen when asked, and
// leaves the window again. The waits poll from the event loop, so they go on inside modal windows.
namespace WindowWalk {

struct Step {
    QString name;                        // the picture's file name, after the step's number
    std::function<void()> open;          // what the learner does to open the window
    std::function<QWidget*()> ready;     // the window once it shows ready, else null
    std::function<void(QWidget*)> leave; // closes what open opened; empty: the next step goes on from here
    // The answer to a question the program asks during the step; none: the box's Escape answer.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // How long the window may take to show, in milliseconds; 0: the walk's own time for a window.
    int timeoutMs = 0;
};

class Walker {
public:
    // pictures: the folder for one PNG a step; empty for no pictures.
    // timeoutMs: how long a step may take to show its window, unless the step says otherwise. describe: the program's
    // state, for a step that did not show.
    Walker(const QString& pictures, int timeoutMs, std::function<QString()> describe)
        : m_pictures(pictures), m_timeoutMs(timeoutMs), m_describe(std::move(describe)) {}

    // Runs the steps in order; a step that does not show its window in time is reported and the walk goes
    // on with the next one (its modal windows closed).
    void run(const QList<Step>& steps);

    QStringList findings() const { return m_findings; }
    QStringList failures() const { return m_failures; }

private:
    bool runStep(const Step& step, const QString& pictureName);
    // The program's state and how the step's looks went, for a step whose window did not show.
    // sinceLastLook, pageWaitFor: milliseconds, -1 for never and none.
    QString lookState(int looks, int looksInPageWait, qint64 sinceLastLook, qint64 pageWaitFor) const;
    // stepWindow: the step's window; the picture is not waited for once it has gone by itself.
    void inspect(const QString& stepName, const QString& pictureName, QWidget* stepWindow);
    void savePicture(const QString& name, QWidget* window);
    void report(const QString& stepName, const QString& line);

    QString m_pictures;
    int m_timeoutMs;
    std::function<QString()> m_describe;
    QString m_step;
    QStringList m_findings;
    QStringList m_failures;
    QSet<QString> m_seen;
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;
};

// Waits, letting the event loop run, until done() holds or the time is over; whether it held.
bool WaitFor(const std::function<bool()>& done, int ms);

} // namespace WindowWalk
