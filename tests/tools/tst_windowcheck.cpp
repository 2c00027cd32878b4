// The window walk's measuring: what it reports as clipped or out of place, and what it leaves alone.

#include "controls/cmd.h"
#include "tools/window_walk/WindowCheck.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Each data row of controls puts one control into a 400x300 window, and the test expects either no
// line at all from ClippedText and OutsideTheirPlace together, or exactly one line that contains
// the row's text. The other slots check three things: two labels pushed over each other, a window
// that reaches past a given screen rectangle, and a window title checked against the width
// TitleBarWidthNeeded returns. kLong is too wide for the narrow places the rows give it, so the
// same caption yields both clipped and fitting cases.
const QString kLong = QStringLiteral("A caption far too long for its place");

// A window of 400x300 with one control made by the row.
using Maker = std::function<QWidget*(QWidget* window)>;

} // namespace

class tst_WindowCheck : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void overlappingText();
    void windowOutOfTheScreen();
    void titleWiderThanItsBar();
};

void tst_WindowCheck::controls_data() {
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("found"); // part of the one finding; empty: nothing found

    // The returned Maker captures text, place and wrap by value, because QtTest keeps the row's
    // data and calls the Maker later in controls(), after this lambda has returned.
    const auto label = [](const QString& text, const QRect& place, bool wrap) -> Maker {
        return [=](QWidget* window) {
            auto* l = new QLabel(text, window);
            l->setWordWrap(wrap);
            l->setGeometry(place);
            return l;
        };
    };
    QTest::newRow("label fits") << label(kLong, {10, 10, 380, 30}, false) << QString();
    // At 60 pixels wide the single-line caption cannot fit, and the one finding is expected to say
    // what width the text needs.
    QTest::newRow("label too narrow") << label(kLong, {10, 10, 60, 30}, false) << QString("needs");
    QTest::newRow("wrapped label tall enough") << label(kLong, {10, 10, 80, 200}, true) << QString();
    // Wrapped into 80 pixels the caption takes several lines, which is more than the 20 pixels of
    // height allow; 200 pixels of height in the row above is enough.
    QTest::newRow("wrapped label too low") << label(kLong, {10, 10, 80, 20}, true) << QString("needs");
    // Wrapping cannot break a single word, so a 40-pixel label still clips this one long word,
    // however tall it is.
    QTest::newRow("wrapped word wider than the label")
        << label(QStringLiteral("Incomprehensibilities"), {10, 10, 40, 200}, true) << QString("needs");
    // The expected finding quotes the caption starting with its plain words and not with "<b>", so
    // the markup is neither measured nor shown.
    QTest::newRow("rich text counted as its plain text")
        << label(QStringLiteral("<b>") + kLong + QStringLiteral("</b>"), {10, 10, 60, 30}, false)
        << QString("\"A caption far");
    // The label spans x 300 to 680 in a window 400 wide, so its box is cut by the window's right
    // edge.
    QTest::newRow("label past the window's edge")
        << label(kLong, {300, 10, 380, 30}, false) << QString("cut off by its window");
    // The box spans x -200 to 200, but with right alignment "Short" is drawn near x 200, inside
    // the window; the check is expected to judge the text's place and not the box's.
    QTest::newRow("right-aligned text inside, box past the edge") << Maker([](QWidget* window) {
        auto* l = new QLabel(QStringLiteral("Short"), window);
        l->setGeometry(-200, 10, 400, 30);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    }) << QString();
    // The label is sized to its size hint, so it is wider than the 100-pixel area; cutting by a
    // scroll area's viewport is expected to give no finding.
    QTest::newRow("scrolled contents are meant to be cut") << Maker([](QWidget* window) {
        auto* area = new QScrollArea(window);
        area->setGeometry(10, 10, 100, 100);
        // The label is made without a parent; setWidget gives it to the scroll area, which then
        // owns and deletes it.
        auto* inside = new QLabel(kLong);
        inside->resize(inside->sizeHint());
        area->setWidget(inside);
        return area;
    }) << QString();
    QTest::newRow("push button too narrow") << Maker([](QWidget* window) {
        auto* b = new QPushButton(kLong, window);
        b->setGeometry(10, 10, 80, 30);
        return b;
    }) << QString("QPushButton");
    QTest::newRow("check box too narrow") << Maker([](QWidget* window) {
        auto* b = new QCheckBox(kLong, window);
        b->setGeometry(10, 10, 80, 30);
        return b;
    }) << QString("QCheckBox");
    QTest::newRow("check box fits") << Maker([](QWidget* window) {
        auto* b = new QCheckBox(QStringLiteral("Show"), window);
        b->setGeometry(10, 10, 200, 30);
        return b;
    }) << QString();
    // Builds a cmd, the program's own drawn button, with a 14-point caption in the given width and
    // height; its caption width is only known after a paint.
    const auto drawn = [](const QString& caption, int width, int height) -> Maker {
        return [=](QWidget* window) {
            auto* b = new cmd(window);
            b->setCaption(caption);
            b->setFontSize(14);
            b->setGeometry(10, 10, width, height);
            return b;
        };
    };
    const QString word = QStringLiteral("Incomprehensibilities");
    QTest::newRow("drawn button fits") << drawn(word, 300, 30) << QString();
    // At 50 pixels wide the word's painted caption runs past the button, and the finding is
    // expected to report where it was painted.
    QTest::newRow("drawn caption wider than its button") << drawn(word, 50, 30) << QString("painted at");
    // A dash's line is taller than the button, its ink is not; a word's ink is.
    QTest::newRow("drawn dash in a low button") << drawn(QStringLiteral("-"), 30, 12) << QString();
    QTest::newRow("drawn word in a low button") << drawn(QStringLiteral("Shy"), 100, 12) << QString("painted at");
}

void tst_WindowCheck::controls() {
    QFETCH(Maker, make);
    QFETCH(QString, found);
    // The window lives on the stack and owns the control, so both are gone when the row ends.
    QWidget window;
    window.resize(400, 300);
    QWidget* control = make(&window);
    window.show();
    // The window must be shown and exposed before measuring, so that sizes, fonts and painting are
    // real.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Drawn controls lay out their caption when they paint.
    if (auto* button = qobject_cast<cmd*>(control))
        QTRY_VERIFY(button->TextWidth() > 0);
    // The rectangle 10000 wide from -5000 stands in for a screen large enough that only places
    // inside the window are judged, never the window's place on the real screen.
    const QStringList lines =
        WindowCheck::ClippedText(&window) + WindowCheck::OutsideTheirPlace(&window, QRect(-5000, -5000, 10000, 10000));
    if (found.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
    } else {
        // Exactly one line: a second finding, for example from both functions, fails the row just
        // like a wrong one does.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(found), qPrintable(lines.first()));
    }
}

void tst_WindowCheck::overlappingText() {
    // A status beside a title: apart, then grown over it.
    QWidget window;
    window.resize(400, 100);
    auto* title = new QLabel(QStringLiteral("Subtitles File #1"), &window);
    title->adjustSize();
    title->move(200, 10);
    auto* status = new QLabel(QStringLiteral("Loaded"), &window);
    status->adjustSize();
    // The status ends 8 pixels before the title begins at x 200, so at first the two do not
    // overlap.
    status->move(200 - status->width() - 8, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(WindowCheck::OverlappingText(&window), QStringList());
    // Moved to x 190, the status is wider than the 10-pixel gap, so it now covers the title's
    // start; the test accepts the finding in either direction.
    status->move(190, 10);
    const QStringList out = WindowCheck::OverlappingText(&window);
    QCOMPARE(out.size(), 1);
    QVERIFY2(out.first().contains("over \"Subtitles File #1\"") || out.first().contains("over \"Loaded\""),
             qPrintable(out.first()));
}

void tst_WindowCheck::windowOutOfTheScreen() {
    QWidget window;
    // The window spans x 900 to 1200, which is past the 1024-wide screen; moved to x 700 it ends
    // at 1000, inside the screen.
    window.setGeometry(900, 100, 300, 200);
    const QRect screen(0, 0, 1024, 768);
    const QStringList out = WindowCheck::OutsideTheirPlace(&window, screen);
    QCOMPARE(out.size(), 1);
    QVERIFY2(out.first().contains("reaches out of the screen"), qPrintable(out.first()));
    window.move(700, 100);
    QCOMPARE(WindowCheck::OutsideTheirPlace(&window, screen), QStringList());
}

void tst_WindowCheck::titleWiderThanItsBar() {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Recording..."));
    // One pixel narrower than the width TitleBarWidthNeeded gives must give one finding, and the
    // exact width none; the window is never shown, so only the title's measured width counts.
    window.resize(WindowCheck::TitleBarWidthNeeded(window.windowTitle()) - 1, 100);
    QCOMPARE(WindowCheck::ClippedText(&window).size(), 1);
    window.resize(WindowCheck::TitleBarWidthNeeded(window.windowTitle()), 100);
    QCOMPARE(WindowCheck::ClippedText(&window), QStringList());
}

QTEST_MAIN(tst_WindowCheck)
#include "tst_windowcheck.moc"
