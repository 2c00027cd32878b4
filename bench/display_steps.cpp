// The learner's card steps timed on a real X display, run by hand (see bench/README.md): the program
// itself on a virtual display of its own (Xvfb, software rendering), a temporary HOME with a data
// folder of one seeded set of 100,000 cards, the clicks and keys sent with XTest.
//
// A step is timed from the input event to the last change drawn in the region that shows the new card,
// as the X server's damage reports tell it: the card is painted once that region has stayed still for
// a while (--settle). Beside the times it reports the CPU time of the program and its web-engine
// processes, and what the program's trace (MNEMORA_STEP_TRACE) counted in each step: scripts sent to
// a page, nested waits, and repaints that covered a whole window.
//
//   display_steps [--steps 50] [--rounds 1] [--cards 100000] [--settle 600] [--keep] [--shots folder]
//                 [--program folder] [--display :N] [--damage]
//                 [study|backviewer|cardwindow|createcard|bigpicture ...]
//
//   study       a star clicked on the study screen, to the next card's front and back painted
//   backviewer  Down in the card-set browser's list (Browse All), to the next card's back painted
//   cardwindow  Enter on a card of the browser's list, to the card window's pages painted (closed
//               with Esc, and the next card clicked, between steps)
//   createcard  Ctrl+G on the card-set browser, to the "Create New Card" window painted (a letter typed
//               into its front checks that it took the keyboard; erased and Esc between steps)
//   bigpicture  the path of a 6000 x 4000 JPEG accepted in the create-card window's "Insert picture
//               file" dialog, to the picture painted in the back (the window closed between steps)

#include "tests/support/ProgramOnDisplay.h"
#include "tests/support/ScreenPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

using screenplaces::pixels;

// The create-card window's "Insert picture file" button, from the window's top left.
const QPoint InsertPicturePoint(40, 124);
using testsupport::processesOf;

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Options {
    int steps = 50;
    int rounds = 1;
    int cards = 100000;
    int settleMs = 600;
    bool keep = false;
    bool damage = false; // every change drawn in a step, for a look at what happens when
    QString shots;
    QString program; // the program folder, build/Mnemora by default
    QString display; // the X display to start, the first free one by default
    QStringList modes;
};

// The X side: the display, the damage it reports, and XTest input.
class Display {
public:
    bool open(const QString& name) {
        m_display = XOpenDisplay(name.toLocal8Bit().constData());
        if (!m_display)
            return false;
        int error = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
            return false;
        int major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &error, &error, &major, &minor))
            return false;
        m_root = DefaultRootWindow(m_display);
        return true;
    }
    ~Display() { close(); }
    void close() {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }
    // Damage of the root window and everything drawn in it, one rectangle a report.
    void watch() {
        m_damage = XDamageCreate(m_display, m_root, XDamageReportRawRectangles);
        XSync(m_display, False);
    }
    struct Drawn {
        double at;
        QRect area;
    };
    // The damage reported until the time (milliseconds on the monotonic clock).
    QList<Drawn> damageUntil(double until) {
        QList<Drawn> found;
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == m_damageEvent + XDamageNotify) {
                    const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&event);
                    found.append({nowMs(), QRect(d->area.x, d->area.y, d->area.width, d->area.height)});
                }
            }
            const double left = until - nowMs();
            if (left <= 0)
                return found;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, int(std::min(left, 5.0)) + 1);
        }
    }
    // Waits until nothing was drawn inside area for quietMs (at most ceilingMs); the last change's time,
    // or 0 when nothing changed there.
    // blinks: a rectangle drawn again exactly as before after a pause of 400 ms or more, with nothing
    // drawn meanwhile, is a caret's blink, not a change.
    double settle(const QRect& area, double since, int quietMs, int ceilingMs, int* frames = nullptr,
                  QList<Drawn>* all = nullptr, bool blinks = false) {
        double last = 0;
        double lastBatch = -1;
        QList<QRect> seen;
        const double ceiling = since + ceilingMs;
        for (;;) {
            const double until = std::min(ceiling, std::max(nowMs(), last > 0 ? last : since) + quietMs);
            for (const Drawn& d : damageUntil(until)) {
                if (all)
                    all->append(d);
                if (!d.area.intersects(area))
                    continue;
                if (blinks && last > 0 && d.at - last >= 400 && seen.contains(d.area))
                    continue;
                seen.append(d.area);
                last = d.at;
                // Damage reported within 2 ms of the last one is the same frame.
                if (frames && d.at - lastBatch > 2)
                    ++*frames;
                lastBatch = d.at;
            }
            const double now = nowMs();
            if (now >= ceiling || (last > 0 && now - last >= quietMs) || (last == 0 && now - since >= quietMs * 4))
                return last;
        }
    }
    // The colour of a pixel of the screen (0xRRGGBB).
    unsigned long pixel(const QPoint& p) {
        XImage* image = XGetImage(m_display, m_root, p.x(), p.y(), 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return value;
    }
    void moveTo(const QPoint& p) {
        XTestFakeMotionEvent(m_display, -1, p.x(), p.y(), 0);
        XFlush(m_display);
    }
    void click() {
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
    }
    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XFlush(m_display);
    }
    // A key with Control held.
    void controlKey(KeySym sym) {
        const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, control, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XTestFakeKeyEvent(m_display, control, False, 0);
        XFlush(m_display);
    }

private:
    ::Display* m_display = nullptr;
    Window m_root = 0;
    ::Damage m_damage = 0;
    int m_damageEvent = 0;
};

// Runs a tool against the display and gives its output (null when it failed).
QByteArray runTool(const QString& display, const QString& program, const QStringList& arguments, int ms = 20000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(ms) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(2000);
        return QByteArray();
    }
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// CPU time in milliseconds of these processes, by process.
QHash<int, double> cpuOf(const QList<int>& pids) {
    QHash<int, double> found;
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const int pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        found.insert(pid, (fields.value(11).toDouble() + fields.value(12).toDouble()) * tick);
    }
    return found;
}

struct Step {
    double ms = -1;
    int frames = 0;
    double cpuMs = 0;
};

double percentile(QList<double> values, int p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, values.size() * p / 100));
}

class Bench {
public:
    explicit Bench(const Options& options) : m_options(options) {}

    int run() {
        if (!m_home.isValid() || !startDisplay() || !m_x.open(m_displayName))
            return fail("no virtual display with the DAMAGE and XTEST extensions");
        if (!seed())
            return 1;
        for (int round = 0; round < m_options.rounds; ++round) {
            for (const QString& mode : m_options.modes) {
                if (!startProgram())
                    return 1;
                const bool ok = mode == QLatin1String("study")        ? study()
                                : mode == QLatin1String("backviewer") ? backViewer(false)
                                : mode == QLatin1String("cardwindow") ? backViewer(true)
                                : mode == QLatin1String("createcard") ? createCard(false)
                                : mode == QLatin1String("bigpicture") ? createCard(true)
                                                                      : fail("unknown mode " + mode) == 0;
                stopProgram();
                if (!ok)
                    return 1;
            }
        }
        report();
        return 0;
    }

    ~Bench() {
        stopProgram();
        m_x.close();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
        if (m_options.keep)
            m_home.setAutoRemove(false);
    }

private:
    int fail(const QString& why) {
        std::fprintf(stderr, "display_steps: %s\n", qPrintable(why));
        if (!m_options.shots.isEmpty())
            screenshot(QStringLiteral("failure"));
        return 1;
    }

    QString build() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/.."); }

    bool startDisplay() {
        if (!m_options.display.isEmpty()) {
            m_server.start(QStringLiteral("Xvfb"),
                           {m_options.display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            m_displayName = m_options.display;
            for (int wait = 0; wait < 100; ++wait) {
                if (m_server.state() == QProcess::NotRunning)
                    return false;
                if (QFile::exists("/tmp/.X11-unix/X" + m_options.display.mid(1)))
                    return true;
                QThread::msleep(100);
            }
            return false;
        }
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.contains('\n') && waited.elapsed() < 30000 && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        m_displayName = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }

    bool seed() {
        const QString home = m_home.path();
        QDir().mkpath(home + "/config/Mnemora");
        QDir().mkpath(home + "/ZorvekData/J");
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(home + "/config/Mnemora/Mnemora.ini");
        if (!ini.open(QIODevice::WriteOnly))
            return fail("no settings file") == 0;
        ini.write(QStringLiteral("[Setting]\nDataPath=%1/ZorvekData/\nTakeTourAtStartup=No\n\n"
                                 "[Settings]\nUserLang=Afrikaans\nUser_Display_Language=English\n")
                      .arg(home)
                      .toUtf8());
        ini.close();
        std::printf("seeding %d cards...\n", m_options.cards);
        std::fflush(stdout);
        QProcess seeder;
        seeder.start(build() + "/tools/seed_cards/seed_cards",
                     {"--data", home + "/ZorvekData", "--sets", "1", "--cards", QString::number(m_options.cards)});
        if (!seeder.waitForFinished(600000) || seeder.exitCode() != 0)
            return fail("seed_cards failed: " + QString::fromLocal8Bit(seeder.readAllStandardError())) == 0;
        return true;
    }

    bool startProgram() {
        const QString home = m_home.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("DISPLAY", m_displayName);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("MNEMORA_UPDATE_INFO_URL", "http://127.0.0.1:9/none");
        m_trace = home + QStringLiteral("/trace-%1.txt").arg(++m_starts);
        env.insert("MNEMORA_STEP_TRACE", m_trace);
        m_program.setProcessEnvironment(env);
        m_program.setStandardOutputFile(home + "/program.log", QIODevice::Append);
        m_program.setStandardErrorFile(home + "/program.log", QIODevice::Append);
        m_program.start((m_options.program.isEmpty() ? build() + "/Mnemora" : m_options.program) + "/Mnemora", {});
        if (!m_program.waitForStarted(30000))
            return fail("the program did not start") == 0;
        QElapsedTimer waited;
        waited.start();
        m_main.clear();
        while (m_main.isEmpty() && waited.elapsed() < 120000) {
            for (const QString& id : windows(QStringLiteral("^Mnemora$")))
                if (geometry(id).width() >= 1000)
                    m_main = id;
            if (m_main.isEmpty())
                QThread::msleep(500);
        }
        if (m_main.isEmpty())
            return fail("the main window did not show") == 0;
        QThread::msleep(5000);
        m_x.watch();
        return true;
    }

    void stopProgram() {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.kill();
        m_program.waitForFinished(10000);
    }

    QStringList windows(const QString& pattern) const {
        return QString::fromLatin1(runTool(m_displayName, "xdotool", {"search", "--onlyvisible", "--name", pattern}))
            .split('\n', Qt::SkipEmptyParts);
    }
    QRect geometry(const QString& id) const {
        return testsupport::xdotoolGeometry(
            QString::fromLatin1(runTool(m_displayName, "xdotool", {"getwindowgeometry", "--shell", id})));
    }
    bool keys(const QString& sequence) const {
        return !runTool(m_displayName, "xdotool",
                        QStringList{"windowfocus", "--sync", m_main, "key", "--delay", "150"} + sequence.split(' '))
                    .isNull();
    }
    bool clickAt(const QPoint& p) const {
        return !runTool(m_displayName, "xdotool",
                        {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"})
                    .isNull();
    }
    void screenshot(const QString& name) const {
        QDir().mkpath(m_options.shots);
        runTool(m_displayName, "import", {"-window", "root", m_options.shots + "/" + name + ".png"});
    }
    QString title() const {
        return QString::fromUtf8(runTool(m_displayName, "xdotool", {"getwindowname", m_main})).trimmed();
    }

    // The seeded set (the last of the list) opened: its overview.
    bool openSet() {
        const QRect main = geometry(m_main);
        if (!clickAt(main.topLeft() + QPoint(main.width() / 2, 100)) || !keys("Next Next Next Next Next"))
            return false;
        QThread::msleep(500);
        if (!keys("Return"))
            return false;
        QThread::msleep(3000);
        return true;
    }

    bool study() {
        if (!openSet())
            return fail("the set's overview") == 0;
        for (int attempt = 0; attempt < 4 && !title().startsWith(QLatin1String("Seeded set")); ++attempt) {
            keys("Return");
            QThread::msleep(4000);
        }
        if (!title().startsWith(QLatin1String("Seeded set")))
            return fail("the study screen did not come (title " + title() + ")") == 0;
        const QRect main = geometry(m_main);
        const QRect stars =
            pixels(screenplaces::studyPlace(main.size(), "PassBottomsContainer")).translated(main.topLeft());
        // The card: the editor (the stars lie above it).
        const QRect card = pixels(screenplaces::studyPlace(main.size(), "NewEditor1")).translated(main.topLeft());
        const auto starPoint = [&](int index) { return main.topLeft() + screenplaces::starPoint(main.size(), index); };
        QThread::msleep(2000);
        return measure("study", card, [&](int step) {
            // The stars come a second after the card.
            m_x.settle(stars, nowMs(), 300, 3000);
            m_x.moveTo(starPoint(1 + step % 4));
            m_x.damageUntil(nowMs() + 150);
            const double at = nowMs();
            m_x.click();
            return at;
        });
    }

    // The card-set browser of the seeded set (Browse All), Down through its list; with the card window,
    // Enter opens the card and Esc closes it again.
    // The browser's list shows a card selected (lilac) among its first rows, where the overview is near
    // white.
    bool browsing() {
        const QRect main = geometry(m_main);
        for (int row = 0; row < 13; ++row) {
            const unsigned long colour =
                m_x.pixel(main.topLeft() + QPoint(main.width() * 11 / 20, (97 + 28 * row) * main.height() / 800));
            const unsigned long red = (colour >> 16) & 0xff, blue = colour & 0xff;
            if (red < 0xd0 && blue > red + 0x10)
                return true;
        }
        return false;
    }

    // The card-set browser of the seeded set (Browse All).
    bool openBrowser() {
        if (!openSet())
            return fail("the set's overview") == 0;
        const QRect main = geometry(m_main);
        for (int attempt = 0; attempt < 5 && !browsing(); ++attempt) {
            clickAt(main.topLeft() + screenplaces::browsePoint(main.size()));
            QThread::msleep(4000);
        }
        if (!browsing())
            return fail("the card-set browser did not come") == 0;
        QThread::msleep(2000);
        if (!m_options.shots.isEmpty())
            screenshot("browser");
        return true;
    }

    bool backViewer(bool cardWindow) {
        if (!openBrowser())
            return false;
        const QRect main = geometry(m_main);
        // The back viewer under the list, right of the modes.
        const QRect viewer(main.left() + main.width() / 5, main.top() + main.height() * 3 / 5, main.width() * 3 / 4,
                           main.height() / 3);
        if (!cardWindow)
            return measure("backviewer", viewer, [&](int) {
                m_x.damageUntil(nowMs() + 400);
                const double at = nowMs();
                m_x.key(XK_Down);
                return at;
            });
        // The card window opens over the middle of the screen.
        const QRect middle(main.left() + main.width() / 4, main.top() + main.height() / 4, main.width() / 2,
                           main.height() / 2);
        // Without a window manager the keyboard goes nowhere once the card window is gone: the main
        // window is given it again before the next card is chosen.
        return measure("cardwindow", middle, [&](int step) {
            if (step > 0) {
                // The card window's caption tells the card's state.
                QStringList cardWindows;
                for (int wait = 0; wait < 100 && cardWindows.isEmpty(); ++wait) {
                    cardWindows = windows(QStringLiteral("^(New Card|Suspended Card|Revision)"));
                    if (cardWindows.isEmpty())
                        QThread::msleep(100);
                }
                if (cardWindows.isEmpty())
                    return -1.0;
                runTool(m_displayName, "xdotool", {"windowfocus", "--sync", cardWindows.first()});
                m_x.key(XK_Escape);
                m_x.settle(middle, nowMs(), 500, 5000);
                runTool(m_displayName, "xdotool", {"windowfocus", "--sync", m_main});
                // The next card: a click on its row gives the list the keyboard as well.
                clickAt(main.topLeft() + QPoint(main.width() / 2, (97 + 28 * (step % 12)) * main.height() / 800));
                m_x.settle(viewer, nowMs(), 500, 5000);
            }
            if (!browsing())
                return -1.0;
            const double at = nowMs();
            m_x.key(XK_Return);
            return at;
        });
    }

    // The create-card window's id once one shows (empty after ms).
    QString createCardWindow(int ms = 10000) {
        QStringList found;
        for (QElapsedTimer waited; found.isEmpty(); QThread::msleep(50)) {
            if (!waited.isValid())
                waited.start();
            found = windows(QStringLiteral("^Create New Card$"));
            if (found.isEmpty() && waited.elapsed() > ms)
                return QString();
        }
        return found.first();
    }

    bool createCardWindowGone() {
        for (int wait = 0; wait < 200; ++wait) {
            if (windows(QStringLiteral("^Create New Card$")).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // A photograph-like 6000 x 4000 JPEG (grain everywhere, so that it codes as a photograph does) whose
    // top-left sixth is green, where the back shows it first.
    bool makePicture(const QString& path) const {
        QImage picture(6000, 4000, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28) - 8;
                if (x < 1500 && y < 1000)
                    line[x] = qRgb(0x20 + grain, 0xc0 + grain, 0x40 + grain);
                else
                    line[x] = qRgb((x * 255 / 6000 + grain) & 0xff, (y * 255 / 4000 + grain) & 0xff,
                                   ((x + y) * 255 / 10000 + grain) & 0xff);
            }
        }
        return picture.save(path, "JPG", 90);
    }

    // The create-card window opened with Ctrl+G where the browser has the keyboard. createcard: each
    // step the key, to the window painted. bigpicture: each step a new window's "Insert picture file"
    // dialog given the picture's path, from its Enter to the picture painted in the back.
    bool createCard(bool picture) {
        if (!openBrowser())
            return false;
        const QRect main = geometry(m_main);
        const QRect middle(main.center().x() - 360, main.center().y() - 250, 720, 500);
        if (!picture) {
            int typed = 0, looked = 0;
            const bool ok = measure("createcard", middle, [&](int step) {
                if (step > 0) {
                    const QString id = createCardWindow();
                    if (id.isEmpty())
                        return -1.0;
                    // Ready for typing: a letter typed now shows in the window (the program gave it the
                    // keyboard), and is erased again so that Esc closes it without a question.
                    const QRect window = geometry(id);
                    m_x.damageUntil(nowMs() + 100);
                    m_x.key(XK_x);
                    ++looked;
                    if (m_x.settle(window, nowMs(), 300, 3000) > 0)
                        ++typed;
                    m_x.key(XK_BackSpace);
                    m_x.settle(window, nowMs(), 300, 3000);
                    m_x.key(XK_Escape);
                    if (!createCardWindowGone())
                        return -1.0;
                    m_x.settle(middle, nowMs(), 500, 5000);
                }
                runTool(m_displayName, "xdotool", {"windowfocus", "--sync", m_main});
                m_x.damageUntil(nowMs() + 300);
                const double at = nowMs();
                m_x.controlKey(XK_g);
                return at;
            });
            std::printf("createcard: a letter typed showed in %d of %d windows\n", typed, looked);
            return ok;
        }
        const QString path = m_home.path() + QStringLiteral("/big.jpg");
        if (!makePicture(path))
            return fail("the picture could not be made") == 0;
        // The back's first picture lies at its top left, under the front and the toolbar (whose picture
        // button is green too): green there.
        QRect window;
        const auto pictureShown = [&] {
            for (int y = window.top() + 150; y < window.top() + 330; y += 8) {
                const unsigned long colour = m_x.pixel(QPoint(window.left() + 40, y));
                const int red = int(colour >> 16) & 0xff, green = int(colour >> 8) & 0xff, blue = int(colour) & 0xff;
                if (green > 0x90 && red < 0x60 && blue < 0x80)
                    return true;
            }
            return false;
        };
        int stale = 0;
        const bool ok = measure(
            "bigpicture", middle,
            [&](int step) {
                if (step > 0) {
                    // The back holds the picture: Esc asks whether to lose it, and Yes closes.
                    runTool(m_displayName, "xdotool", {"windowfocus", "--sync", createCardWindow()});
                    m_x.key(XK_Escape);
                    QThread::msleep(1000);
                    runTool(m_displayName, "xdotool", {"key", "alt+y"});
                    if (!createCardWindowGone())
                        return -1.0;
                    m_x.settle(middle, nowMs(), 500, 5000);
                }
                runTool(m_displayName, "xdotool", {"windowfocus", "--sync", m_main});
                m_x.controlKey(XK_g);
                const QString id = createCardWindow();
                if (id.isEmpty())
                    return -1.0;
                window = geometry(id);
                // The window kept from the last step must not show its last card's picture, not even
                // for a frame.
                for (const double until = nowMs() + 500; nowMs() < until;) {
                    if (pictureShown()) {
                        ++stale;
                        if (!m_options.shots.isEmpty())
                            screenshot(QStringLiteral("stale-%1").arg(step));
                        break;
                    }
                    m_x.damageUntil(nowMs() + 5);
                }
                m_x.settle(middle, nowMs(), 500, 5000);
                clickAt(window.topLeft() + InsertPicturePoint);
                QStringList dialog;
                for (int wait = 0; wait < 100 && dialog.isEmpty(); ++wait) {
                    dialog = windows(QStringLiteral("^Insert picture file$"));
                    if (dialog.isEmpty())
                        QThread::msleep(100);
                }
                if (dialog.isEmpty())
                    return -1.0;
                runTool(m_displayName, "xdotool", {"windowfocus", "--sync", dialog.first()});
                runTool(m_displayName, "xdotool", {"type", "--delay", "0", path});
                m_x.settle(middle, nowMs(), 500, 5000);
                const double at = nowMs();
                m_x.key(XK_Return);
                return at;
            },
            pictureShown);
        std::printf("bigpicture: the last card's picture showed in %d of %d new windows\n", stale, m_options.steps);
        return ok;
    }

    // The steps of one mode: input() sends the step's input and gives its time.
    // shown: the step's result is on screen (the step goes on until it is, ten seconds at most).
    bool measure(const QString& mode, const QRect& area, const std::function<double(int)>& input,
                 const std::function<bool()>& shown = {}) {
        QList<Step>& steps = m_steps[mode];
        QList<double> starts;
        QList<double> ends;
        const QList<int> pids = processesOf(m_home.path());
        const QHash<int, double> cpuBefore = cpuOf(pids);
        const int mainPid = int(m_program.processId());
        double mainCpu = 0, allCpu = 0;
        int missed = 0;
        for (int i = 0; i < m_options.steps; ++i) {
            const QHash<int, double> before = cpuOf(pids);
            const double at = input(i);
            if (at < 0)
                return fail(mode + ": the screen the step starts from is not there, step " + QString::number(i)) == 0;
            Step step;
            QList<Display::Drawn> drawn;
            double last = 0;
            if (shown) {
                // Looked at every 20 ms: the step ends with the last change drawn before the result
                // was seen (what was drawn before it, a dialog going, is not the end).
                double batch = -1;
                bool seen = false;
                while (!seen && nowMs() - at < 15000) {
                    for (const Display::Drawn& d : m_x.damageUntil(nowMs() + 20)) {
                        drawn.append(d);
                        if (!d.area.intersects(area))
                            continue;
                        if (d.at - batch > 2)
                            ++step.frames;
                        batch = last = d.at;
                    }
                    seen = shown();
                }
                if (!seen)
                    last = 0;
                m_x.settle(area, nowMs(), 300, 3000);
            } else {
                // The create-card window's front takes the keyboard: its caret blinks.
                last = m_x.settle(area, at, m_options.settleMs, 10000, &step.frames, &drawn,
                                  mode == QLatin1String("createcard"));
            }
            if (m_options.damage) {
                std::printf("step %d:", i);
                for (const Display::Drawn& d : std::as_const(drawn))
                    std::printf(" %.0f:%dx%d+%d+%d%s", d.at - at, d.area.width(), d.area.height(), d.area.x(),
                                d.area.y(), d.area.intersects(area) ? "*" : "");
                std::printf("\n");
            }
            // The study screen's stars come a second after the card: what is drawn from then on is theirs.
            const double stars = traceAfter("stars", at);
            if (stars > 0) {
                double cut = 0;
                step.frames = 0;
                for (const Display::Drawn& d : std::as_const(drawn)) {
                    if (d.at < stars && d.area.intersects(area)) {
                        if (d.at - cut > 2)
                            ++step.frames;
                        cut = d.at;
                    }
                }
                last = cut;
            }
            if (last <= 0) {
                ++missed;
                if (missed > 3)
                    return fail(mode + ": nothing changed on screen after the input, step " + QString::number(i)) == 0;
                continue;
            }
            step.ms = last - at;
            const QHash<int, double> after = cpuOf(pids);
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                step.cpuMs += it.value() - before.value(it.key());
            steps.append(step);
            starts.append(at);
            ends.append(last);
            if (i == 0 && !m_options.shots.isEmpty())
                screenshot(mode + "-first");
        }
        if (!m_options.shots.isEmpty())
            screenshot(mode + "-last");
        const QHash<int, double> cpuAfter = cpuOf(pids);
        for (auto it = cpuAfter.cbegin(); it != cpuAfter.cend(); ++it) {
            const double used = it.value() - cpuBefore.value(it.key());
            allCpu += used;
            if (it.key() == mainPid)
                mainCpu += used;
        }
        m_cpu[mode].append(
            {mainCpu / std::max<qsizetype>(1, steps.size()), allCpu / std::max<qsizetype>(1, steps.size())});
        countTrace(mode, starts);
        return true;
    }

    // The time of the first trace line of that kind after a time; 0 when there is none.
    double traceAfter(const QByteArray& kind, double after) const {
        QFile file(m_trace);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() >= 2 && fields.at(1) == kind && fields.at(0).toDouble() > after)
                return fields.at(0).toDouble();
        }
        return 0;
    }

    // The trace lines of each step, from its input to the next step's input.
    void countTrace(const QString& mode, const QList<double>& starts) {
        const QByteArray window = mode == QLatin1String("cardwindow")   ? "DisplayCardFrm"
                                  : mode == QLatin1String("createcard") ? "CreateCardFrm"
                                  : mode == QLatin1String("bigpicture") ? "CreateCardFrm"
                                                                        : "IntroFrm";
        QFile file(m_trace);
        if (!file.open(QIODevice::ReadOnly) || starts.isEmpty())
            return;
        QHash<QByteArray, QList<int>> counts;
        for (const QByteArray& kind : {QByteArray("call"), QByteArray("wait"), QByteArray("window")})
            counts[kind] = QList<int>(starts.size(), 0);
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2 || !counts.contains(fields.at(1)))
                continue;
            // Only the window that shows the card: a star's hover tip is a window of its own.
            // (A build that does not name the window is counted whole.)
            if (fields.at(1) == "window" && fields.size() >= 3 && fields.at(2) != window)
                continue;
            const double at = fields.at(0).toDouble();
            const auto next = std::upper_bound(starts.begin(), starts.end(), at);
            if (next == starts.begin())
                continue;
            const qsizetype step = (next - starts.begin()) - 1;
            // The last step ends where its card settled, a second and a half at most.
            if (next == starts.end() && at > starts.last() + 1500)
                continue;
            ++counts[fields.at(1)][step];
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            for (int n : it.value())
                m_counts[mode][it.key()].append(n);
    }

    void report() {
        std::printf("\n%-11s %6s %8s %8s %8s %10s %10s %7s %7s %7s %7s\n", "mode", "steps", "median", "p95", "mean",
                    "cpu_main", "cpu_all", "calls", "waits", "windows", "frames");
        for (const QString& mode : m_options.modes) {
            QList<double> ms;
            double frames = 0;
            for (const Step& s : m_steps.value(mode)) {
                ms.append(s.ms);
                frames += s.frames;
            }
            if (ms.isEmpty())
                continue;
            double mean = 0;
            for (double v : ms)
                mean += v;
            mean /= double(ms.size());
            QList<double> cpuMain, cpuAll;
            for (const auto& c : m_cpu.value(mode)) {
                cpuMain.append(c.first);
                cpuAll.append(c.second);
            }
            const auto median = [](const QList<int>& v) {
                QList<int> s = v;
                std::sort(s.begin(), s.end());
                return s.isEmpty() ? 0 : s.at(s.size() / 2);
            };
            const auto counts = m_counts.value(mode);
            std::printf("%-11s %6lld %6.1fms %6.1fms %6.1fms %8.1fms %8.1fms %7d %7d %7d %7.1f\n", qPrintable(mode),
                        qlonglong(ms.size()), percentile(ms, 50), percentile(ms, 95), mean, percentile(cpuMain, 50),
                        percentile(cpuAll, 50), median(counts.value("call")), median(counts.value("wait")),
                        median(counts.value("window")), frames / double(ms.size()));
        }
        std::printf(
            "\nmedian and p95: input to the last change drawn where the card shows; cpu: per step, the program\n"
            "(main) and it with its web-engine processes (all); calls, waits, windows: the median step's\n"
            "scripts sent to pages, nested waits, whole-window repaints (program trace); frames: changes\n"
            "drawn where the card shows, per step. Load average now: ");
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            std::printf("%s", load.readAll().constData());
    }

    Options m_options;
    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_program;
    QString m_displayName;
    QString m_main;
    QString m_trace;
    int m_starts = 0;
    Display m_x;
    QHash<QString, QList<Step>> m_steps;
    QHash<QString, QList<QPair<double, double>>> m_cpu;
    QHash<QString, QHash<QByteArray, QList<int>>> m_counts;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const auto value = [&] { return args.value(++i).toInt(); };
        if (a == QLatin1String("--steps"))
            options.steps = value();
        else if (a == QLatin1String("--rounds"))
            options.rounds = value();
        else if (a == QLatin1String("--cards"))
            options.cards = value();
        else if (a == QLatin1String("--settle"))
            options.settleMs = value();
        else if (a == QLatin1String("--damage"))
            options.damage = true;
        else if (a == QLatin1String("--keep"))
            options.keep = true;
        else if (a == QLatin1String("--program"))
            options.program = args.value(++i);
        else if (a == QLatin1String("--display"))
            options.display = args.value(++i);
        else if (a == QLatin1String("--shots"))
            options.shots = args.value(++i);
        else
            options.modes.append(a);
    }
    if (options.modes.isEmpty())
        options.modes = {QStringLiteral("study")};
    Bench bench(options);
    return bench.run();
}
