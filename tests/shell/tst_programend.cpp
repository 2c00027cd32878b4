#include "shell/ProgramEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {

class Refusing : public QWidget {
public:
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse)
            event->ignore();
    }
};

// Runs the main loop with `during` called from it; false when the loop had to be ended by the ceiling.
bool runMainLoop(const std::function<void()>& during) {
    bool ceiling = false;
    QTimer::singleShot(0, qApp, during);
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, qApp, [&ceiling] {
        ceiling = true;
        QCoreApplication::exit(2);
    });
    stop.start(120000);
    const int code = GraphicsModule::RunMainLoop();
    return !ceiling && code == 0;
}

} // namespace

// The program's end stops the main loop once its windows are gone, also when a window's own wait ran after
// the last close, and never inside such a wait or while a window stays.
class tst_ProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void mainLoopEndsAfterAWaitThatFollowedTheLastClose();
    void mainLoopWaitsForAWindowThatRefusedToClose();
};

void tst_ProgramEnd::mainLoopEndsAfterAWaitThatFollowedTheLastClose() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool waitRanOut = false;
    const bool ended = runMainLoop([&] {
        GraphicsModule::QuitWhenNoWindowLeft();
        // The last window goes, and a wait starts after it, as a recording's stop does while its window
        // closes at the end: the wait takes away the quit that the last close posted.
        window.close();
        QEventLoop wait;
        QTimer::singleShot(300, &wait, [&] {
            waitRanOut = true;
            wait.quit();
        });
        wait.exec();
    });
    QVERIFY2(ended, "the main loop went on without a window");
    QVERIFY2(waitRanOut, "the wait was cut short");
}

void tst_ProgramEnd::mainLoopWaitsForAWindowThatRefusedToClose() {
    Refusing window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool stillRunning = false;
    const bool ended = runMainLoop([&] {
        GraphicsModule::QuitWhenNoWindowLeft();
        window.close();
        QVERIFY(window.isVisible());
        // Many of the watch's looks later the loop still runs; then the window lets itself be closed.
        QTimer::singleShot(1500, qApp, [&] {
            stillRunning = true;
            window.refuse = false;
            window.close();
        });
    });
    QVERIFY(ended);
    QVERIFY(stillRunning);
}

QTEST_MAIN(tst_ProgramEnd)
#include "tst_programend.moc"
