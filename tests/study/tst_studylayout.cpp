/*
 * Tests the study screen's pure layout pass. arrange fills an Input with the scale size, player
 * visibility, reading direction and starting places (DesignPlaces by default) and returns
 * Arrange's Result. In that Result, places maps control names to rectangles in twips and visible
 * maps names to show/hide flags. The tests cover the wide-screen positions, which buttons hide as
 * the width shrinks and whether they return when widened again, the player bar, the notice anchor,
 * the end-panel column and input with a control removed.
 */
#include "study/StudyCardSetCtlLayout.h"

#include <QtTest>

using namespace StudyCardSetCtlLayout;

namespace {

Result arrange(double width, double height, bool playerVisible = false, bool rightToLeft = false,
               QHash<QString, QRectF> places = DesignPlaces()) {
    Input in;
    in.scaleWidth = width;
    in.scaleHeight = height;
    in.playerVisible = playerVisible;
    in.rightToLeft = rightToLeft;
    in.places = std::move(places);
    return Arrange(in);
}

// Names are sorted so the comparison with the data rows does not depend on the hash's iteration
// order.
QStringList hidden(const Result& r) {
    QStringList names;
    for (auto it = r.visible.cbegin(); it != r.visible.cend(); ++it)
        if (!it.value())
            names << it.key();
    names.sort();
    return names;
}

} // namespace

// The study screen's layout pass, on the design sizes.
class tst_StudyLayout : public QObject {
    Q_OBJECT
private slots:
    void wideScreen();
    void narrowWidthsHideTheOverlappedButtons_data();
    void narrowWidthsHideTheOverlappedButtons();
    void playerBarShrinksTheEditor();
    void noticeAnchorOnTheReadingSide();
    void endPanelColumnIsCentred();
    void missingControlSkipsOnlyItsRules();
};

void tst_StudyLayout::wideScreen() {
    const Result r = arrange(19200, 10800);
    QVERIFY(hidden(r).isEmpty());
    // At full width all nine entries in visible are true.
    QCOMPARE(r.visible.size(), 9);
    const auto& at = r.places;
    // Stars and Next in the middle of the top row.
    QCOMPARE(at["PassBottomsContainer"], QRectF(9600 - 1327.5, 37, 2655, 480));
    QCOMPARE(at["NextButton"], QRectF(9600 - 262.5, 15, 525, 525));
    // The top-right row from the right edge leftwards, 15 twips apart.
    QCOMPARE(at["EditorReadOnlyCmd"].left(), 19200 - 525.0);
    // The loop walks leftwards: the first right edge is 19200 - 540 = 18660, and each next
    // button's right edge is the previous left edge minus 15.
    double right = 19200 - 525 - 15;
    for (const char* name : {"SettingsCMD", "CMD9", "CMD8", "CMD7", "HelpCMD"}) {
        QCOMPARE(at[name].right(), right);
        QCOMPARE(at[name].top(), 15.0);
        right = at[name].left() - 15;
    }
    // Suspend 150 left of the stars, delete 25 left of it.
    QCOMPARE(at["SuspendCardCMD"].right(), 9600 - 1327.5 - 150);
    QCOMPARE(at["DeleteCardCMD"].right(), at["SuspendCardCMD"].left() - 25);
    // Show Answer and the busy animation side by side, the pair centred.
    QCOMPARE(at["ShowAnswerCMD"], QRectF(9600 - (2280 - 960) / 2.0, 5400 - 480, 2280, 960));
    QCOMPARE(at["ThinkingGIF"], QRectF(at["ShowAnswerCMD"].left() - 960, 5400 - 480, 960, 960));
    QCOMPARE((at["ThinkingGIF"].left() + at["ShowAnswerCMD"].right()) / 2, 9600.0);
    QCOMPARE(at["ShadowBarImg"], QRectF(0, 540, 19200, 135));
    // The editor runs from 550 to 550 + 10265 = 10815, which is 15 below the screen's bottom.
    QCOMPARE(at["NewEditor1"], QRectF(25, 550, 19150, 10800 - 535));
    QCOMPARE(at["PlayerCtl1"], QRectF(0, 10800 - 585, 19200, 585));
    QCOMPARE(at["StudyFinishedFrame"], QRectF(0, 0, 19200, 10800));
    QCOMPARE(at["Image1"], QRectF(0, 0, 19200, 10800));
}

void tst_StudyLayout::narrowWidthsHideTheOverlappedButtons_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("hiddenButtons");
    QTest::newRow("9105: the row just fits") << 9105.0 << QStringList();
    QTest::newRow("9000: help gives way") << 9000.0 << QStringList{"HelpCMD"};
    QTest::newRow("8000") << 8000.0 << QStringList{"CMD7", "HelpCMD"};
    QTest::newRow("6000: delete gives way too") << 6000.0 << QStringList{"CMD7", "CMD8", "DeleteCardCMD", "HelpCMD"};
    QTest::newRow("5000") << 5000.0
                          << QStringList{"CMD7", "CMD8", "CMD9", "DeleteCardCMD", "HelpCMD", "SuspendCardCMD"};
    QTest::newRow("3000: only the stars")
        << 3000.0 << QStringList{"BackButton",        "CMD7",    "CMD8",        "CMD9",          "DeleteCardCMD",
                                 "EditorReadOnlyCmd", "HelpCMD", "SettingsCMD", "SuspendCardCMD"};
}

void tst_StudyLayout::narrowWidthsHideTheOverlappedButtons() {
    QFETCH(double, width);
    QFETCH(QStringList, hiddenButtons);
    const Result narrow = arrange(width, 8000);
    QCOMPARE(hidden(narrow), hiddenButtons);
    // Every hidden button of the top row is one the stars overlap.
    for (const QString& name : hiddenButtons)
        if (name != "BackButton" && name != "DeleteCardCMD" && name != "SuspendCardCMD")
            QVERIFY(narrow.places["PassBottomsContainer"].right() > narrow.places[name].left());
    // Widened again from the narrow places, every button comes back.
    QHash<QString, QRectF> places = DesignPlaces();
    // The narrowed places are fed back at full width, so hiding depends only on the current width
    // and not on earlier places.
    for (auto it = narrow.places.cbegin(); it != narrow.places.cend(); ++it)
        places[it.key()] = it.value();
    QVERIFY(hidden(arrange(19200, 8000, false, false, places)).isEmpty());
}

void tst_StudyLayout::playerBarShrinksTheEditor() {
    const Result shown = arrange(12000, 9000, true);
    // The height is 9000 - 535 - 585 = 7880, so the bottom at 8430 lies 15 below the bar's top at
    // 8415.
    QCOMPARE(shown.places["NewEditor1"], QRectF(25, 550, 11950, 9000 - 535 - 585));
    QCOMPARE(shown.places["PlayerCtl1"], QRectF(0, 9000 - 585, 12000, 585));
    // The editor reaches 15 twips under the bar's top edge, as it reaches under the screen's bottom without it.
    QCOMPARE(shown.places["NewEditor1"].bottom(), shown.places["PlayerCtl1"].top() + 15);
    const Result gone = arrange(12000, 9000, false);
    QCOMPARE(gone.places["NewEditor1"].height(), shown.places["NewEditor1"].height() + 585);
}

void tst_StudyLayout::noticeAnchorOnTheReadingSide() {
    QCOMPARE(arrange(12000, 9000, false, false).places["notificationLBL"], QRectF(0, 9000, 240, 330));
    // The 240 x 330 anchor sits on the bottom edge, at x 0 left to right and at x 11760 right to
    // left.
    QCOMPARE(arrange(12000, 9000, false, true).places["notificationLBL"], QRectF(12000 - 240, 9000, 240, 330));
}

void tst_StudyLayout::endPanelColumnIsCentred() {
    for (auto [w, h] : {std::pair{19200.0, 10800.0}, std::pair{7000.0, 4000.0}}) {
        const Result r = arrange(w, h);
        const QStringList column = {"CongratesLBL", "LabelINFO", "ContinueStudyCMD", "ORLabel", "Back2ItroCMD"};
        // These are the gaps between neighbouring controls, top to bottom; the whole column is
        // also centred vertically.
        const double gaps[] = {150, 225, 150, 150};
        for (int i = 0; i < column.size(); ++i) {
            QCOMPARE(r.places[column[i]].center().x(), w / 2);
            if (i > 0)
                QCOMPARE(r.places[column[i]].top() - r.places[column[i - 1]].bottom(), gaps[i - 1]);
        }
        QCOMPARE((r.places["CongratesLBL"].top() + r.places["Back2ItroCMD"].bottom()) / 2, h / 2);
    }
}

void tst_StudyLayout::missingControlSkipsOnlyItsRules() {
    QHash<QString, QRectF> places = DesignPlaces();
    places.remove("PassBottomsContainer");
    const Result r = arrange(12000, 9000, false, false, places);
    // The rules that read the stars are skipped; the others are made.
    QVERIFY(!r.places.contains("SuspendCardCMD"));
    QVERIFY(!r.visible.contains("HelpCMD") && !r.visible.contains("BackButton"));
    QCOMPARE(r.places["NewEditor1"], QRectF(25, 550, 11950, 9000 - 535));
    QCOMPARE(r.places["EditorReadOnlyCmd"].left(), 12000 - 525.0);
    // A height that would be negative leaves the editor where it was.
    QVERIFY(!arrange(12000, 400).places.contains("NewEditor1"));
}

QTEST_MAIN(tst_StudyLayout)
#include "tst_studylayout.moc"
