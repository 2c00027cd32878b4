/*
 * Writes one timestamped line per noted event to the file the environment names, and watches every
 * paint in the application to note repaints that cover nearly a whole window. Start opens the file
 * and installs RepaintWatch on the application object; the watch gathers paint regions per window
 * during one pass of the event loop and judges them in settle once that pass is over.
 */
#include "platform/gui/StepTrace.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <ctime>

namespace platform::StepTrace {

namespace {

// on turns true only after the file has opened; Note and Enabled read nothing else.
struct Trace {
    QFile file;
    bool on = false;
};

Trace& trace() {
    static Trace t;
    return t;
}

// Gathers what one repaint of each window painted (the paints of one pass of the event loop) and notes
// a pass that covered at least nine tenths of its window.
class RepaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* window = widget->window();
        // Paint regions come in the painting widget's own coordinates; moving them by its offset
        // in the window lets the paints of all its children add up in one region.
        const QPoint offset = widget->mapTo(window, QPoint(0, 0));
        Painted& painted = m_painted[window];
        painted.window = window;
        const QRegion region = static_cast<QPaintEvent*>(event)->region().translated(offset);
        painted.region += region;
        // The widget that painted the most, to tell what a whole-window repaint started from.
        const qint64 area = qint64(region.boundingRect().width()) * region.boundingRect().height();
        if (area > painted.largestArea) {
            painted.largestArea = area;
            painted.largest = widget->objectName().isEmpty() ? QByteArray(widget->metaObject()->className())
                                                             : widget->objectName().toUtf8();
        }
        // One timer per pass: the first paint schedules settle, and later paints of the same pass
        // only add to what is gathered.
        if (!m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] { settle(); });
        }
        return false;
    }

private:
    void settle() {
        m_pending = false;
        for (const Painted& painted : std::as_const(m_painted)) {
            if (!painted.window)
                continue; // closed meanwhile
            const QRect window = painted.window->rect();
            qint64 area = 0;
            // The rectangles of a region do not overlap, so their areas add up to the painted
            // area. For an 800 by 600 window (480000 pixels), a painted 800 by 540 gives 432000,
            // and 4320000 >= 4320000 notes it.
            for (const QRect& r : painted.region.intersected(window))
                area += qint64(r.width()) * r.height();
            const qint64 whole = qint64(window.width()) * window.height();
            if (whole > 0 && area * 10 >= whole * 9)
                Note("window", painted.window->objectName().toUtf8() + ' ' + painted.largest);
        }
        m_painted.clear();
    }

    struct Painted {
        QPointer<QWidget> window;
        QRegion region;
        QByteArray largest;
        qint64 largestArea = 0;
    };
    QHash<QWidget*, Painted> m_painted;
    bool m_pending = false;
};

} // namespace

void Start() {
    const QString path = qEnvironmentVariable("MNEMORA_STEP_TRACE");
    Trace& t = trace();
    if (path.isEmpty() || t.on || !qApp)
        return;
    t.file.setFileName(path);
    // Appended and unbuffered, so each line reaches the file as it is written and earlier runs
    // stay in it; if the file cannot be opened, the trace stays off.
    if (!t.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    t.on = true;
    qApp->installEventFilter(new RepaintWatch(qApp));
}

bool Enabled() {
    return trace().on;
}

void Note(const char* kind, const QByteArray& detail) {
    Trace& t = trace();
    if (!t.on)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 12 s and 500000 ns give 12000.500.
    const double ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    t.file.write(QByteArray::number(ms, 'f', 3) + ' ' + kind + (detail.isEmpty() ? QByteArray() : ' ' + detail) + '\n');
}

} // namespace platform::StepTrace
