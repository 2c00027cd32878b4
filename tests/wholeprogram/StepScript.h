#pragma once

// The learner's path as a list of steps, run by a timer so that the steps go on inside the modal
// windows' own event loops: each waits (bounded) until its window or state is there, then acts. An
// action runs from the event loop, after the poll has returned, so that a modal window it opens
// does not hold up the next poll.

#include "platform/gui/PageWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace wholeprogram {

struct Step {
    QString name;
    std::function<bool()> ready;
    std::function<void()> act;
    bool optional = false; // skipped when the next step is ready first
    int timeoutMs = 90000;
};

class StepScript : public QObject {
public:
    explicit StepScript(QList<Step> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, &StepScript::poll);
        m_timer.start(50);
        m_since.start();
    }
    bool finished() const { return m_failure.isEmpty() && m_next >= m_steps.size() && m_pending == 0; }
    bool failed() const { return !m_failure.isEmpty(); }
    bool over() const { return finished() || failed(); }
    // Where it stopped: the step that never became ready.
    QString failure() const { return m_failure; }
    QStringList done; // the steps taken, in order

private:
    void poll() {
        // Like the learner's own input, the steps never cut into a wait for a page.
        if (over() || m_pending > 0 || platform::PageWait::running())
            return;
        const Step& step = m_steps.at(m_next);
        if (step.optional && m_next + 1 < m_steps.size() && !step.ready() && m_steps.at(m_next + 1).ready()) {
            done << QStringLiteral("(skipped) ") + step.name;
            ++m_next;
            m_since.restart();
            return;
        }
        if (!step.ready()) {
            if (m_since.elapsed() > step.timeoutMs) {
                m_failure = QStringLiteral("timed out waiting for: ") + step.name;
                qWarning("%s", qPrintable(m_failure));
                // The modal windows' loops hold the test's wait: they go, so that the test can end.
                m_timer.stop();
                connect(&m_timer, &QTimer::timeout, this, [] {
                    if (QWidget* modal = QApplication::activeModalWidget())
                        modal->close();
                });
                m_timer.start(500);
            }
            return;
        }
        done << step.name;
        qInfo("step: %s", qPrintable(step.name));
        ++m_next;
        m_since.restart();
        if (step.act) {
            ++m_pending;
            runAct(step.act);
        }
    }

    void runAct(const std::function<void()>& act, int delayMs = 0) {
        QTimer::singleShot(delayMs, this, [this, act] {
            if (platform::PageWait::running())
                return runAct(act, 5);
            --m_pending;
            act();
        });
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    int m_pending = 0;
    QTimer m_timer;
    QElapsedTimer m_since;
    QString m_failure;
};

} // namespace wholeprogram
