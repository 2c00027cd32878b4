#pragma once

// A virtual X display of the test's own (Xvfb picks a free display number), driven with xdotool; every
// wait is bounded and lets the test's event loop run (its local HTTP server answers meanwhile).

#include "tests/support/ProgramOnDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QtEndian>
#include <QtTest>

namespace wholeprogram {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb with one screen of that size; false when it did not come up in time.
    bool start(int width = 1280, int height = 800) {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"),
                       {"-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(width).arg(height),
                        "-nolisten", "tcp", "-noreset"});
        QByteArray number;
        const bool ready = QTest::qWaitFor(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.contains('\n') || m_server.state() == QProcess::NotRunning;
            },
            30000);
        if (!ready || !number.contains('\n'))
            return false;
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }
    void stop() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_name; }

    // Runs a program against the display; its standard output, or a null text when it failed or took
    // longer than the bound.
    QByteArray run(const QString& program, const QStringList& arguments, int ms = 20000) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms)) {
            process.kill();
            process.waitForFinished(5000);
            return QByteArray();
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QByteArray();
        const QByteArray out = process.readAllStandardOutput();
        return out.isNull() ? QByteArray("") : out;
    }
    QByteArray xdotool(const QStringList& arguments) const { return run(QStringLiteral("xdotool"), arguments); }

    // The visible windows whose title matches the pattern, newest last.
    QStringList windows(const QString& titlePattern) const {
        return QString::fromLatin1(xdotool({"search", "--onlyvisible", "--name", titlePattern}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Looks until the look succeeds or the time is up; each look runs a program against the display, so
    // not more often than every 200 ms.
    static bool poll(const std::function<bool()>& look, int ms) {
        return QTest::qWaitFor(
            [&] {
                if (look())
                    return true;
                QTest::qWait(200);
                return false;
            },
            ms);
    }
    // Waits for a visible window of that title (and, when given, of a size the test expects); its id or "".
    QString waitForWindow(const QString& titlePattern, int ms = 60000,
                          const std::function<bool(const QRect&)>& fits = {}) const {
        QString found;
        (void)poll(
            [&] {
                for (const QString& id : windows(titlePattern)) {
                    if (!fits || fits(geometry(id))) {
                        found = id;
                        return true;
                    }
                }
                return false;
            },
            ms);
        return found;
    }
    // Every visible window of the program, titled or not (a popup menu has no title).
    QStringList allWindows() const {
        return QString::fromLatin1(xdotool({"search", "--onlyvisible", "--class", "."}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits for a popup menu that was not among those windows, its top-left corner at that point of the
    // screen (give or take a few pixels); its id or "". A menu has no window type of its own, and a tooltip
    // is a popup window too: the place and the size tell them apart.
    QString waitForMenu(const QStringList& before, const QPoint& at, int ms = 120000) const {
        QString found;
        (void)poll(
            [&] {
                for (const QString& id : allWindows()) {
                    if (before.contains(id))
                        continue;
                    const QRect r = geometry(id);
                    if (r.width() >= 80 && r.height() >= 40 && (r.topLeft() - at).manhattanLength() <= 16) {
                        found = id;
                        return true;
                    }
                }
                return false;
            },
            ms);
        return found;
    }
    // Waits until the picture of that box of the window (in pixels from its top-left) passes the check.
    bool waitForPicture(const QString& id, const QRect& box, const std::function<bool(const QImage&)>& check,
                        int ms = 120000) const {
        return poll(
            [&] {
                const QImage shot = screenshot();
                return !shot.isNull() && check(shot.copy(box.translated(geometry(id).topLeft())));
            },
            ms);
    }
    QImage picture(const QString& id, const QRect& box) const {
        return screenshot().copy(box.translated(geometry(id).topLeft()));
    }
    bool waitUntilGone(const QString& id, int ms = 30000) const {
        return poll(
            [&] {
                const QByteArray visible = xdotool({"search", "--onlyvisible", "--name", "."});
                return !QString::fromLatin1(visible).split('\n').contains(id);
            },
            ms);
    }
    // Every visible window: id, title and geometry, one a line (for a failure's log).
    QString describe() const {
        QStringList lines;
        for (const QString& id : windows(QStringLiteral(".*"))) {
            const QRect r = geometry(id);
            lines << QStringLiteral("%1 \"%2\" %3x%4+%5+%6")
                         .arg(id, title(id))
                         .arg(r.width())
                         .arg(r.height())
                         .arg(r.x())
                         .arg(r.y());
        }
        return lines.join(QLatin1Char('\n'));
    }
    QString title(const QString& id) const { return QString::fromUtf8(xdotool({"getwindowname", id})).trimmed(); }
    QRect geometry(const QString& id) const {
        return testsupport::xdotoolGeometry(QString::fromLatin1(xdotool({"getwindowgeometry", "--shell", id})));
    }

    // Without a window manager keys go where the input focus is: the window gets it first.
    bool focus(const QString& id) const { return !xdotool({"windowfocus", "--sync", id}).isNull(); }
    bool key(const QString& id, const QString& keys) const {
        return focus(id) &&
               !xdotool(QStringList{"key", "--clearmodifiers", "--delay", "120"} + keys.split(' ')).isNull();
    }
    // Keys to whoever holds the keyboard now (a popup menu grabs it): no window is focused first, which
    // would close the popup.
    bool keyToGrab(const QString& keys) const {
        return !xdotool(QStringList{"key", "--clearmodifiers", "--delay", "120"} + keys.split(' ')).isNull();
    }
    bool type(const QString& id, const QString& text) const {
        return focus(id) && !xdotool({"type", "--delay", "60", text}).isNull();
    }
    // Clicks (or double-clicks) at a point inside the window, in pixels from its top-left corner.
    bool click(const QString& id, const QPoint& at, int count = 1) const {
        const QRect box = geometry(id);
        if (box.isEmpty() || !focus(id))
            return false;
        const QPoint p = box.topLeft() + at;
        // The pointer is there once the move returns: the program sees the move before the click.
        if (xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}).isNull())
            return false;
        return !xdotool({"click", "--repeat", QString::number(count), "--delay", "90", "1"}).isNull();
    }

    // The whole screen as a picture (xwd's dump of the root window, 24 or 32 bits a pixel).
    QImage screenshot() const {
        const QByteArray dump = run(QStringLiteral("xwd"), {"-root", "-silent", "-display", m_name});
        return fromXwd(dump);
    }
    bool saveScreenshot(const QString& path) const {
        const QImage shot = screenshot();
        return !shot.isNull() && shot.save(path, "PNG");
    }

    static QImage fromXwd(const QByteArray& dump) {
        if (dump.size() < 100)
            return QImage();
        const auto field = [&](int index) { return qFromBigEndian<quint32>(dump.constData() + 4 * index); };
        const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
        const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
        if (field(2) != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
            offset + qint64(bytesPerLine) * height > dump.size())
            return QImage();
        QImage image(int(width), int(height), QImage::Format_RGB32);
        const int step = int(bitsPerPixel / 8);
        for (quint32 y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(dump.constData() + offset + qint64(y) * bytesPerLine);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            for (quint32 x = 0; x < width; ++x) {
                const uchar* p = line + x * step;
                // Least significant byte first: blue, green, red.
                out[x] = byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[step - 3], p[step - 2], p[step - 1]);
            }
        }
        return image;
    }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace wholeprogram
