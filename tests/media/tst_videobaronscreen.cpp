#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/VideoFrm.h"
#include "store/BaseMod.h"
#include "tests/media/AudioTestKit.h"
#include "tests/support/TestSupport.h"
#include "tests/wholeprogram/VirtualDisplay.h"

#include <QStandardPaths>
#include <cstdio>

using namespace audiotest;

namespace {

constexpr char kWindowSide[] = "MNEMORA_VIDEO_BAR_WINDOW";

// The other side: the video window on the display, playing a file of a media player that only takes
// notes. Once the window manager has framed it, it prints the screen points of a blank place of its bar
// and of the "..." button.
int ShowVideoWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    testsupport::TempDataFolder data;
    testsupport::TempSettings settings;
    BaseMod::SetDataPath(data.dataPath());
    Form main(QStringLiteral("main"));
    main.resize(900, 700);
    main.show();
    MediaHooks::handlers().MainWindow = [&main] { return &main; };
    auto* backend = new FakeBackend;
    backend->durations = {{"a.mp4", 600}};
    auto* window = new VideoFrm(std::unique_ptr<AudioBackend>(backend), &main);
    MediaMod::InstallVideoWindowFactory([window] { return window; });
    MediaMod::CreateVideoWindow();
    if (!window->loadVideo(QStringLiteral("a.mp4"), true))
        return 2;
    QTimer::singleShot(1500, window, [window] {
        QWidget* bar = window->container;
        const QPoint blank = bar->mapToGlobal(QPoint(window->Slider1->geometry().center().x(), bar->height() - 2));
        const QPoint dots = window->cmdSubtitles->mapToGlobal(window->cmdSubtitles->rect().center());
        std::printf("%d %d %d %d\n", blank.x(), blank.y(), dots.x(), dots.y());
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

// The video window's bar on a real display with a window manager, as a learner clicks it.
class tst_VideoBarOnScreen : public QObject {
    Q_OBJECT
private slots:
    void barClickThenSettingsButton();
};

// A plain click on the bar's background moves nothing, and the next click, on "...", opens the subtitle
// settings with the window where it was (a window-system move begun at the first click took the second).
void tst_VideoBarOnScreen::barClickThenSettingsButton() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    wholeprogram::VirtualDisplay display;
    QVERIFY(display.start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(wholeprogram::VirtualDisplay::poll(
        [&] {
            return display.run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window");
        },
        30000));

    QProcess side;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(kWindowSide), QStringLiteral("1"));
    side.setProcessEnvironment(env);
    side.start(QCoreApplication::applicationFilePath(), {});
    auto end = qScopeGuard([&] {
        side.kill();
        side.waitForFinished(10000);
        wm.terminate();
        wm.waitForFinished(10000);
    });
    QVERIFY(QTest::qWaitFor([&] { return side.canReadLine() || side.state() == QProcess::NotRunning; }, 120000));
    const QList<QByteArray> numbers = side.readLine().simplified().split(' ');
    QCOMPARE(numbers.size(), 4);
    const QPoint blank(numbers[0].toInt(), numbers[1].toInt());
    const QPoint dots(numbers[2].toInt(), numbers[3].toInt());
    const QString video = display.waitForWindow(QStringLiteral("^Mnemora$"));
    QVERIFY(!video.isEmpty());
    const QRect before = display.geometry(video);

    auto clickAt = [&](const QPoint& p) {
        return !display.xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}).isNull() &&
               !display.xdotool({"click", "1"}).isNull();
    };
    QVERIFY(clickAt(blank));
    QVERIFY(clickAt(dots));
    QVERIFY2(!display.waitForWindow(QStringLiteral("^Subtitle Settings$"), 60000).isEmpty(),
             qPrintable(display.describe()));
    QCOMPARE(display.geometry(video).topLeft(), before.topLeft());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kWindowSide))
        return ShowVideoWindow(argc, argv);
    QApplication app(argc, argv);
    tst_VideoBarOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videobaronscreen.moc"
