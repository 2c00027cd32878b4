#include "browse/Tracer.h"
#include "browse/modHook.h"

#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>
#include <memory>

namespace {

// A widget that writes what it handles into a shared log and leaves wheel events to its parent.
class LoggingWidget : public QWidget {
public:
    LoggingWidget(QStringList* log, const QString& name, QWidget* parent = nullptr)
        : QWidget(parent), m_log(log), m_name(name) {}

protected:
    void wheelEvent(QWheelEvent* event) override {
        *m_log << m_name + QStringLiteral(" wheel");
        event->ignore();
    }
    void moveEvent(QMoveEvent*) override { *m_log << m_name + QStringLiteral(" move"); }

private:
    QStringList* m_log;
    QString m_name;
};

// A window with two lists, each with a row inside.
struct Screen {
    QStringList log;
    QWidget window;
    LoggingWidget* list1 = new LoggingWidget(&log, QStringLiteral("list1"), &window);
    LoggingWidget* row1 = new LoggingWidget(&log, QStringLiteral("row1"), list1);
    LoggingWidget* list2 = new LoggingWidget(&log, QStringLiteral("list2"), &window);
    Screen() {
        window.resize(400, 300);
        list1->setGeometry(0, 0, 200, 300);
        row1->setGeometry(0, 100, 200, 30);
        list2->setGeometry(200, 0, 200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        log.clear();
    }
    void report(Tracer& tracer, const QString& name) {
        QObject::connect(&tracer, &Tracer::OnMouseWheelUp, &tracer,
                         [this, name] { log << name + QStringLiteral(" up"); });
        QObject::connect(&tracer, &Tracer::OnMouseWheelDown, &tracer,
                         [this, name] { log << name + QStringLiteral(" down"); });
        QObject::connect(&tracer, &Tracer::OnFormMove, &tracer,
                         [this, name] { log << name + QStringLiteral(" moved"); });
    }
    // A turn over target as the window system delivers it: to the window, which hands it to the
    // widget under the pointer and on to that widget's parents while they leave it.
    void wheel(QWidget* target, QPoint angle = QPoint(0, -120), Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        const QPointF at = target->mapTo(&window, QPointF(5, 5));
        QWheelEvent event(at, window.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QSpontaneKeyEvent::setSpontaneous(&event); // sendEvent would clear the flag
        qApp->notify(window.windowHandle(), &event);
    }
};

} // namespace

class tst_Tracer : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void oneEventPerWheelEvent_data();
    void oneEventPerWheelEvent();
    void turnsOverARowReachTheList();
    void moves();
    void oneTracedWidgetProgramWide();
    void startTwiceHooksOnce();
    void stopTwiceDoesNoHarm();
    void endOfTracerOrWidgetLeavesNothing();
};

void tst_Tracer::cleanup() {
    QVERIFY(!modHook::IsHooked());
}

// Whatever the size of the turn, one event by its sign; no event without a vertical turn. The
// widget handles each event once, before it is reported.
void tst_Tracer::oneEventPerWheelEvent_data() {
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QStringList>("log");
    const QStringList none{QStringLiteral("list1 wheel")};
    QTest::newRow("up 120") << QPoint(0, 120) << int(Qt::NoScrollPhase)
                            << QStringList{QStringLiteral("list1 wheel"), QStringLiteral("list1 up")};
    QTest::newRow("down 240") << QPoint(0, -240) << int(Qt::NoScrollPhase)
                              << QStringList{QStringLiteral("list1 wheel"), QStringLiteral("list1 down")};
    QTest::newRow("small turn up") << QPoint(3, 1) << int(Qt::ScrollUpdate)
                                   << QStringList{QStringLiteral("list1 wheel"), QStringLiteral("list1 up")};
    QTest::newRow("horizontal wheel") << QPoint(120, 0) << int(Qt::NoScrollPhase) << none;
    QTest::newRow("touchpad begins") << QPoint(0, 0) << int(Qt::ScrollBegin) << none;
    QTest::newRow("touchpad ends") << QPoint(0, 0) << int(Qt::ScrollEnd) << none;
}

void tst_Tracer::oneEventPerWheelEvent() {
    QFETCH(QPoint, angle);
    QFETCH(int, phase);
    Screen s;
    Tracer tracer;
    s.report(tracer, QStringLiteral("list1"));
    tracer.StartMouseTracing(s.list1);
    s.wheel(s.list1, angle, Qt::ScrollPhase(phase));
    QTEST(s.log, "log");
}

// Qt sends a turn to the widget under the pointer and on to its parents while they leave it.
void tst_Tracer::turnsOverARowReachTheList() {
    Screen s;
    Tracer tracer;
    s.report(tracer, QStringLiteral("list1"));
    tracer.StartMouseTracing(s.list1);
    s.wheel(s.row1, QPoint(0, 120));
    QCOMPARE(s.log,
             (QStringList{QStringLiteral("row1 wheel"), QStringLiteral("list1 wheel"), QStringLiteral("list1 up")}));
}

void tst_Tracer::moves() {
    Screen s;
    Tracer tracer;
    s.report(tracer, QStringLiteral("list1"));
    tracer.StartMouseTracing(s.list1);
    s.list1->move(10, 20);
    QTRY_COMPARE(s.log, (QStringList{QStringLiteral("list1 move"), QStringLiteral("list1 moved")}));
    s.list2->move(210, 20);
    QTRY_VERIFY(s.log.contains(QStringLiteral("list2 move")));
    QCOMPARE(s.log.size(), 3);
}

// Starting on a second widget unhooks the first: only the second one reports, to its own Tracer.
void tst_Tracer::oneTracedWidgetProgramWide() {
    Screen s;
    Tracer first, second;
    s.report(first, QStringLiteral("first"));
    s.report(second, QStringLiteral("second"));
    first.StartMouseTracing(s.list1);
    QCOMPARE(modHook::TracedWindow(), s.list1);
    QCOMPARE(modHook::TracerFromWindow(s.list1), &first);
    second.StartMouseTracing(s.list2);
    QCOMPARE(modHook::TracedWindow(), s.list2);
    QCOMPARE(modHook::TracerFromWindow(s.list1), nullptr);
    QVERIFY(!s.list1->property("MouseHook").isValid());
    QCOMPARE(modHook::TracerFromWindow(s.list2), &second);

    s.wheel(s.list1);
    s.wheel(s.list2);
    QCOMPARE(s.log, (QStringList{QStringLiteral("list1 wheel"), QStringLiteral("list2 wheel"),
                                 QStringLiteral("second down")}));
    second.StopMouseTracing();
}

// A second start on the hooked widget, by the same or another Tracer, changes nothing.
void tst_Tracer::startTwiceHooksOnce() {
    Screen s;
    Tracer tracer, other;
    s.report(tracer, QStringLiteral("tracer"));
    s.report(other, QStringLiteral("other"));
    tracer.StartMouseTracing(s.list1);
    tracer.StartMouseTracing(s.list1);
    other.StartMouseTracing(s.list1);
    tracer.StartMouseTracing(nullptr);
    QCOMPARE(modHook::TracedWindow(), s.list1);
    s.wheel(s.list1, QPoint(0, 120));
    QCOMPARE(s.log, (QStringList{QStringLiteral("list1 wheel"), QStringLiteral("tracer up")}));
    tracer.StopMouseTracing();
}

void tst_Tracer::stopTwiceDoesNoHarm() {
    Screen s;
    Tracer tracer;
    s.report(tracer, QStringLiteral("tracer"));
    tracer.StopMouseTracing(); // before any start
    tracer.StartMouseTracing(s.list1);
    tracer.StopMouseTracing();
    tracer.StopMouseTracing();
    QVERIFY(!s.list1->property("MouseHook").isValid());
    s.wheel(s.list1);
    QCOMPARE(s.log, QStringList{QStringLiteral("list1 wheel")});

    tracer.StartMouseTracing(s.list1);
    s.wheel(s.list1);
    QCOMPARE(s.log.last(), QStringLiteral("tracer down"));
    tracer.StopMouseTracing();
}

void tst_Tracer::endOfTracerOrWidgetLeavesNothing() {
    Screen s;
    {
        Tracer tracer;
        tracer.StartMouseTracing(s.list1);
        QVERIFY(modHook::IsHooked());
    }
    QVERIFY(!modHook::IsHooked());
    QVERIFY(!s.list1->property("MouseHook").isValid());
    s.wheel(s.list1);
    QCOMPARE(s.log, QStringList{QStringLiteral("list1 wheel")});

    // The end of any Tracer unhooks the traced widget, since the state is the program's.
    Tracer holder;
    holder.StartMouseTracing(s.list2);
    std::make_unique<Tracer>().reset();
    QVERIFY(!modHook::IsHooked());
    QVERIFY(!s.list2->property("MouseHook").isValid());

    // A traced widget that is destroyed takes the hook with it; the next start works.
    auto* doomed = new LoggingWidget(&s.log, QStringLiteral("doomed"), &s.window);
    holder.StartMouseTracing(doomed);
    QVERIFY(modHook::IsHooked());
    delete doomed;
    QCOMPARE(modHook::TracedWindow(), nullptr);
    QVERIFY(!modHook::IsHooked());
    holder.StopMouseTracing();
    s.report(holder, QStringLiteral("holder"));
    holder.StartMouseTracing(s.list1);
    s.log.clear();
    s.wheel(s.list1, QPoint(0, 120));
    QCOMPARE(s.log, (QStringList{QStringLiteral("list1 wheel"), QStringLiteral("holder up")}));
    holder.StopMouseTracing();
}

QTEST_MAIN(tst_Tracer)
#include "tst_tracer.moc"
