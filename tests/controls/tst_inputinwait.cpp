// The learner's input that a page wait holds back stays held when a handler inside the wait lets events
// run, and comes once the wait is over. Real keys of a real X display: only a display connection queues
// input that a loop can hold back (the offscreen platform hands test input over at once).

#include "platform/DoEvents.h"
#include "platform/gui/PageWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs xdotool against the test's display; true when it succeeded.
bool Xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

class tst_InputInWait : public QObject {
    Q_OBJECT
private slots:
    void doEventsInsideAWaitHoldsTheKeys();
};

void tst_InputInWait::doEventsInsideAWaitHoldsTheKeys() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    window.setGeometry(40, 40, 300, 80);
    window.show();
    window.activateWindow();
    edit->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow() && edit->hasFocus(), 30000);
    const QString id = QString::number(window.winId());

    // Inside the wait a handler types a key, then moves the window, and lets events run until the move
    // has come: the display sends its events in order, so the key came before it.
    const QPoint moved(90, 70);
    bool typed = false;
    bool movedInside = false;
    QString textInside;
    QEventLoop loop;
    QTimer::singleShot(0, &window, [&] {
        const auto done = qScopeGuard([&] { loop.quit(); });
        if (!platform::PageWait::running())
            return;
        typed = Xdotool({"key", "a"}) &&
                Xdotool({"windowmove", id, QString::number(moved.x()), QString::number(moved.y())});
        const QDeadlineTimer ceiling(30000);
        while (typed && window.pos() != moved && !ceiling.hasExpired()) {
            platform::DoEvents();
            QThread::msleep(5);
        }
        movedInside = window.pos() == moved;
        textInside = edit->text();
    });
    platform::PageWait::run(loop, &window);

    QVERIFY(typed);
    QVERIFY(movedInside);
    QCOMPARE(textInside, QString());
    // Held, not lost: it comes once the wait is over.
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("a"), 30000);
}

// A display of the test's own (Xvfb picks a free number) for the whole run, and the X platform on it.
int main(int argc, char** argv) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    const std::string fd = std::to_string(pipeEnds[1]);
    const char* const serverArgs[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                                      "640x480x24", "-nolisten",  "tcp",      nullptr};
    pid_t server = 0;
    if (posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char* const*>(serverArgs), environ) != 0)
        return 1;
    close(pipeEnds[1]);
    std::string number;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    int status = 1;
    if (!number.empty()) {
        qputenv("DISPLAY", QByteArray(":") + number.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        tst_InputInWait test;
        status = QTest::qExec(&test, argc, argv);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return status;
}

#include "tst_inputinwait.moc"
