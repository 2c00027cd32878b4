/*
 * Tests the pure decision functions behind the card set screens. IntroFrmModes::Adjust maps a
 * screen mode, the list's row count and a set's link to a Face: which controls are visible, the
 * back colour, the focus, the chart timer and two flags. CardSetOverview turns a set's counts into
 * an Overview of captions, enabled buttons, a continue offer, a progress percent and info text.
 * Every check is data driven: a _data slot fills named rows, and the slot of the same name fetches
 * each row and compares it. No window or database is involved, so the slots run without a GUI.
 */
#include "shell/CardSetOverview.h"
#include "shell/IntroFrmModes.h"

#include <QtTest>

using CardSetOverview::Overview;
using IntroFrmModes::ChartTimerAction;
using NewDBFunctionsMod::CardSetInfo;

// Both types must be registered as metatypes so that QTest::addColumn and QFETCH can hold them in
// test rows.
Q_DECLARE_METATYPE(CardSetInfo)
Q_DECLARE_METATYPE(Overview)

namespace {

// Every control the mode step decides.
const QStringList AllFaceControls = {"Frame1",           "FileMnu",          "SettingCMD",       "HelpMnu",
                                     "ShadowBar2",       "ShadowImgGray",    "StudyCardSetCtl1", "CardSetBrowserCtl1",
                                     "ShadowBarImg",     "TopPic",           "VersionNumLBL",    "DecksList",
                                     "Label1",           "InstructionsCtl",  "BannerLBL",        "BackCMD",
                                     "Picture2",         "StatisticsPic",    "Picture1",         "CardSetStatusBar",
                                     "Image1",           "BackLabel2",       "RefreshCMD",       "MoveCardSetDownCMD",
                                     "MoveCardSetUpCMD", "ShowStatisticsCMD"};
// In mode 0 these controls are shown only when the list has rows. With zero rows, InstructionsCtl
// and ShadowBarImg are shown in their place and DecksList is hidden.
const QStringList ListHeader = {"Label1", "BackLabel2", "RefreshCMD", "MoveCardSetDownCMD", "MoveCardSetUpCMD"};

// Counts of a set: left today (new, review), again due, done today (new, review), available (new,
// due, ahead), total, studied at least once.
CardSetInfo counts(qint32 newLeft, qint32 reviewLeft, qint32 again, qint32 newToday, qint32 reviewedToday,
                   qint32 newAvailable, qint32 dueAvailable, qint32 ahead, qint32 total, qint32 studied) {
    // Fills only the ten count fields. Every other CardSetInfo member stays as a
    // default-constructed CardSetInfo has it, so each result depends on these counts alone.
    CardSetInfo s;
    s.NewCardsLeftToday = newLeft;
    s.ReviewCardsLeftToday = reviewLeft;
    s.AgainCardsDueNow = again;
    s.NewCardsStudiedToday = newToday;
    s.ReviewCardsStudiedToday = reviewedToday;
    s.NewCardsAvailable = newAvailable;
    s.DueCardsAvailable = dueAvailable;
    s.ReviewAheadCardsAvailable = ahead;
    s.TotalCards = total;
    s.StudiedCards = studied;
    return s;
}

// Renders every Overview field into one string. results() can then compare two overviews in a
// single check and, on a mismatch, print both side by side. Progress prints through QString::arg's
// default double format, so progress values match only as far as that printed form, for example
// 33.3 for 100 of 300.
QString describe(const Overview& o) {
    // The four captions go into one multi-argument arg() call, which fills %4 to %7 in a single
    // pass.
    return QStringLiteral("can %1 continue %2 ahead %3 | '%4' '%5' '%6' '%7' | new %8 due %9 start %10 stats %11 | "
                          "frame %12 continue %13 '%14' | progress %15 info %16 '%17' balloon %18 rows %19")
        .arg(o.CanStudyNow)
        .arg(o.OfferContinueLearning)
        .arg(o.OfferReviewAhead)
        .arg(o.NewCardsCaption, o.DueCardsCaption, o.StudiedTodayCaption, o.ReviewedTodayCaption)
        .arg(o.NewCardsEnabled)
        .arg(o.DueCardsEnabled)
        .arg(o.NormalStudyEnabled)
        .arg(o.ShowStatisticsEnabled)
        .arg(o.ContinueFrameVisible)
        .arg(o.ContinueEnabled)
        .arg(o.ContinueCaption)
        .arg(o.Progress)
        .arg(o.InfoVisible)
        .arg(o.InfoText)
        .arg(o.LimitsBalloon)
        .arg(o.StudyTodayRowsVisible);
}

} // namespace

// QtTest runs the private slots in declaration order. Each *_data slot supplies the rows for the
// slot whose name lacks that suffix.
class tst_Overview : public QObject {
    Q_OBJECT
private slots:
    void faces_data();
    void faces();
    void results_data();
    void results();
    void completedPercent_data();
    void completedPercent();
    void continueKinds();
};

// Each row gives Adjust's inputs (mode, row count, link) and the whole expected Face: the controls
// shown, the back colour, the focus and the chart timer as an int of ChartTimerAction.
void tst_Overview::faces_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QColor>("colour"); // invalid: unchanged
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("chartTimer");

    // unchanged is a default, invalid QColor. faces() maps an empty backColour to the same invalid
    // colour, so rows using it expect Adjust to leave the colour alone.
    const QColor white(255, 255, 255), grey(240, 240, 240), unchanged;
    const QString link = QStringLiteral("https://example.org/set");
    // These bars are shown in all three mode 0 rows, whatever the row count.
    const QStringList listBars = {"FileMnu", "SettingCMD",    "HelpMnu", "ShadowBar2",
                                  "TopPic",  "VersionNumLBL", "Picture1"};
    const QStringList overview = {"TopPic",           "BannerLBL", "BackCMD",          "Picture2",
                                  "CardSetStatusBar", "Image1",    "ShowStatisticsCMD"};
    const QStringList statistics = {"ShadowImgGray", "TopPic", "BannerLBL", "BackCMD", "StatisticsPic"};
    // ChartTimerAction values are stored as ints because the chartTimer column is declared as int.
    const int keep = int(ChartTimerAction::Unchanged), start = int(ChartTimerAction::Start),
              stop = int(ChartTimerAction::Stop);

    // In mode 0 the link makes no difference: the next row expects the same Face with a link set.
    QTest::newRow("list with rows") << 0 << 3 << "" << listBars + ListHeader + QStringList{"DecksList"} << white
                                    << "DecksList" << keep;
    QTest::newRow("list of a set with a link")
        << 0 << 3 << link << listBars + ListHeader + QStringList{"DecksList"} << white << "DecksList" << keep;
    // With no rows, DecksList is hidden yet still expected to take focus.
    QTest::newRow("empty list") << 0 << 0 << "" << listBars + QStringList{"InstructionsCtl", "ShadowBarImg"} << white
                                << "DecksList" << keep;
    QTest::newRow("overview") << 1 << 3 << "" << overview << white << "Picture2" << keep;
    // Only in mode 1 does a link add Frame1, and faces() then also expects raiseFrame1 to be set.
    QTest::newRow("overview of a set to download")
        << 1 << 3 << link << overview + QStringList{"Frame1"} << white << "Picture2" << keep;
    // Mode 3 is the only row with the grey back colour and the only one that starts the chart
    // timer.
    QTest::newRow("statistics") << 3 << 3 << link << statistics << grey << "StatisticsPic" << start;
    // Modes 4 and 5 each show a single control, leave the colour unchanged and stop the chart
    // timer.
    QTest::newRow("browser") << 4 << 3 << link << QStringList{"CardSetBrowserCtl1"} << unchanged << "CardSetBrowserCtl1"
                             << stop;
    QTest::newRow("study") << 5 << 3 << "" << QStringList{"StudyCardSetCtl1"} << unchanged << "StudyCardSetCtl1"
                           << stop;
    // A zero row count does not change mode 5's Face.
    QTest::newRow("study, list emptied") << 5 << 0 << "" << QStringList{"StudyCardSetCtl1"} << unchanged
                                         << "StudyCardSetCtl1" << stop;
}

// Checks that Adjust decides every control in AllFaceControls and shows exactly the expected ones,
// then checks the remaining Face fields.
void tst_Overview::faces() {
    QFETCH(int, mode);
    QFETCH(int, rows);
    QFETCH(QString, link);
    QFETCH(QStringList, shown);
    QFETCH(QColor, colour);
    QFETCH(QString, focus);
    QFETCH(int, chartTimer);

    const IntroFrmModes::Face face = IntroFrmModes::Adjust(mode, rows, link);
    for (const QString& name : AllFaceControls) {
        QVERIFY2(face.visible.contains(name), qPrintable(name + " not decided"));
        // A control missing from shown must be decided as hidden, not merely left out of the map.
        QVERIFY2(face.visible.value(name) == shown.contains(name), qPrintable(name));
    }
    // Every listed name was already found in the map, so equal sizes mean it holds no control
    // outside AllFaceControls. A control added to Adjust must therefore be added to that list too.
    QCOMPARE(face.visible.size(), AllFaceControls.size());
    // value_or turns an empty optional into an invalid QColor, which matches the unchanged column.
    QCOMPARE(face.backColour.value_or(QColor()), colour);
    QCOMPARE(face.focus, focus);
    QCOMPARE(int(face.chartTimer), chartTimer);
    // bannerFromList depends on the mode alone: it is set for modes 1 and 3 whatever the rows or
    // link.
    QCOMPARE(face.bannerFromList, mode == 1 || mode == 3);
    // In every row, raiseFrame1 must follow Frame1's visibility.
    QCOMPARE(face.raiseFrame1, shown.contains("Frame1"));
}

// Each row pairs a CardSetInfo built by counts() with the whole Overview that
// DisplayResultsAfterCalculations must return. Overview is brace-initialised, so each value must
// sit at its field's position.
void tst_Overview::results_data() {
    QTest::addColumn<CardSetInfo>("status");
    QTest::addColumn<Overview>("expected");

    // EmptySetText and NothingNowText are read from CardSetOverview, so these rows do not depend
    // on their wording.
    const QString empty = CardSetOverview::EmptySetText, nothing = CardSetOverview::NothingNowText;
    // Fields: can, continue, ahead, 4 captions, new, due, start, stats, frame, continue enabled and
    // caption, progress, info shown and text, balloon, study rows.
    QTest::newRow("empty set") << counts(0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                               << Overview{false,
                                           false,
                                           false,
                                           "New Cards: 0",
                                           "Review Cards: 0",
                                           "Cards studied today: 0",
                                           "Cards reviewed today: 0",
                                           false,
                                           false,
                                           false,
                                           false,
                                           false,
                                           false,
                                           "",
                                           0,
                                           true,
                                           empty,
                                           false,
                                           false};
    // Five new plus three review cards left today let study start now. Progress is 20 studied of
    // 40 total, which gives 50. The new, due and start buttons are enabled and no continue offer
    // is made.
    QTest::newRow("work today") << counts(5, 3, 0, 2, 7, 9, 3, 1, 40, 20)
                                << Overview{true,
                                            false,
                                            false,
                                            "New Cards: 5",
                                            "Review Cards: 3",
                                            "Cards studied today: 2",
                                            "Cards reviewed today: 7",
                                            true,
                                            true,
                                            true,
                                            true,
                                            false,
                                            false,
                                            "",
                                            50,
                                            false,
                                            "",
                                            false,
                                            true};
    // Nothing is left today, but 30 new and 4 due cards are available after 10 new cards and 20
    // reviews today. The continue frame offers Continue Learning, and progress is 100 of 300,
    // rounded to 33.3.
    QTest::newRow("limits done, more to learn") << counts(0, 0, 0, 10, 20, 30, 4, 2, 300, 100)
                                                << Overview{false,
                                                            true,
                                                            false,
                                                            "New Cards: 0",
                                                            "Review Cards: 0",
                                                            "Cards studied today: 10",
                                                            "Cards reviewed today: 20",
                                                            false,
                                                            false,
                                                            false,
                                                            true,
                                                            true,
                                                            true,
                                                            "Continue Learning",
                                                            33.3,
                                                            false,
                                                            "",
                                                            false,
                                                            true};
    // There are no new or due cards, but 6 are ahead and 4 were reviewed today. The offer becomes
    // Review Ahead with the frame shown, and 8 of 8 studied gives 100.
    QTest::newRow("review ahead after today's answers") << counts(0, 0, 0, 0, 4, 0, 0, 6, 8, 8)
                                                        << Overview{false,
                                                                    false,
                                                                    true,
                                                                    "New Cards: 0",
                                                                    "Review Cards: 0",
                                                                    "Cards studied today: 0",
                                                                    "Cards reviewed today: 4",
                                                                    false,
                                                                    false,
                                                                    false,
                                                                    true,
                                                                    true,
                                                                    true,
                                                                    "Review Ahead",
                                                                    100,
                                                                    false,
                                                                    "",
                                                                    false,
                                                                    true};
    // The review-ahead offer does not look at the frame: nothing answered today keeps it hidden.
    QTest::newRow("review ahead, nothing answered") << counts(0, 0, 0, 0, 0, 0, 0, 6, 8, 8)
                                                    << Overview{false,
                                                                false,
                                                                true,
                                                                "New Cards: 0",
                                                                "Review Cards: 0",
                                                                "Cards studied today: 0",
                                                                "Cards reviewed today: 0",
                                                                false,
                                                                false,
                                                                false,
                                                                true,
                                                                false,
                                                                true,
                                                                "Review Ahead",
                                                                100,
                                                                false,
                                                                "",
                                                                false,
                                                                true};
    // Twelve new cards are available, but none were studied today and none are left. No offer is
    // made, the info shows NothingNowText, and only this row sets LimitsBalloon. Statistics stay
    // disabled with 0 studied, as in the empty set.
    QTest::newRow("daily limits of 0") << counts(0, 0, 0, 0, 0, 12, 0, 0, 12, 0)
                                       << Overview{false,
                                                   false,
                                                   false,
                                                   "New Cards: 0",
                                                   "Review Cards: 0",
                                                   "Cards studied today: 0",
                                                   "Cards reviewed today: 0",
                                                   false,
                                                   false,
                                                   false,
                                                   false,
                                                   false,
                                                   false,
                                                   "",
                                                   0,
                                                   true,
                                                   nothing,
                                                   true,
                                                   false};
    // Two again-due cards alone make study possible even with both limits used up. They enable the
    // start button but not the new and due buttons, and 45 of 50 gives 90.
    QTest::newRow("only one-star cards, limits used") << counts(0, 0, 2, 10, 20, 5, 1, 0, 50, 45)
                                                      << Overview{true,
                                                                  false,
                                                                  false,
                                                                  "New Cards: 0",
                                                                  "Review Cards: 0",
                                                                  "Cards studied today: 10",
                                                                  "Cards reviewed today: 20",
                                                                  false,
                                                                  false,
                                                                  true,
                                                                  true,
                                                                  false,
                                                                  false,
                                                                  "",
                                                                  90,
                                                                  false,
                                                                  "",
                                                                  false,
                                                                  true};
    // Every card is studied and nothing is available, so progress is 100 with NothingNowText and
    // no balloon. In every row here where the info is visible, the study-today rows are hidden.
    QTest::newRow("all done, nothing later") << counts(0, 0, 0, 0, 0, 0, 0, 0, 7, 7)
                                             << Overview{false,
                                                         false,
                                                         false,
                                                         "New Cards: 0",
                                                         "Review Cards: 0",
                                                         "Cards studied today: 0",
                                                         "Cards reviewed today: 0",
                                                         false,
                                                         false,
                                                         false,
                                                         true,
                                                         false,
                                                         false,
                                                         "",
                                                         100,
                                                         true,
                                                         nothing,
                                                         false,
                                                         false};
    // Sums at the 32-bit limit decide as their true values do.
    const qint32 most = std::numeric_limits<qint32>::max();
    // Both newToday plus reviewedToday and newAvailable plus dueAvailable exceed the qint32 range
    // here. Continue Learning is still offered, and the maximum studied of the maximum total gives
    // 100.
    QTest::newRow("counts at the 32-bit limit") << counts(0, 0, 0, most, most, most, most, 0, most, most)
                                                << Overview{false,
                                                            true,
                                                            false,
                                                            "New Cards: 0",
                                                            "Review Cards: 0",
                                                            "Cards studied today: 2147483647",
                                                            "Cards reviewed today: 2147483647",
                                                            false,
                                                            false,
                                                            false,
                                                            true,
                                                            true,
                                                            true,
                                                            "Continue Learning",
                                                            100,
                                                            false,
                                                            "",
                                                            false,
                                                            true};
}

// Comparing through describe() makes a failing row print every field of both overviews, not just
// the first field that differs.
void tst_Overview::results() {
    QFETCH(CardSetInfo, status);
    QFETCH(Overview, expected);
    const Overview actual = CardSetOverview::DisplayResultsAfterCalculations(status);
    const QString a = describe(actual), e = describe(expected);
    QVERIFY2(a == e, qPrintable(a + "\n   expected " + e));
}

// Each expected value is the studied share of the total as a percentage, rounded to one decimal.
// For example, 2 of 3 is 66.666… and becomes 66.7.
void tst_Overview::completedPercent_data() {
    QTest::addColumn<qint64>("studied");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("percent");
    QTest::newRow("a third") << qint64(1) << qint64(3) << 33.3;
    QTest::newRow("two thirds") << qint64(2) << qint64(3) << 66.7;
    // 6.25 and 18.75: exact ties, to the even tenth.
    QTest::newRow("tie down") << qint64(1) << qint64(16) << 6.2;
    QTest::newRow("tie up") << qint64(3) << qint64(16) << 18.8;
    // 0.25 and 0.75 are ties only when counted in whole numbers (1/400 is no exact binary fraction).
    QTest::newRow("small tie down") << qint64(1) << qint64(400) << 0.2;
    QTest::newRow("small tie up") << qint64(3) << qint64(400) << 0.8;
    // 1 of 2000 is 0.05, a tie between 0.0 and 0.1 that goes to the even 0.0.
    QTest::newRow("tie at zero") << qint64(1) << qint64(2000) << 0.0;
    QTest::newRow("nothing studied") << qint64(0) << qint64(10) << 0.0;
    QTest::newRow("all studied") << qint64(10) << qint64(10) << 100.0;
    // A zero total gives 0 rather than dividing by zero, even when studied is above it.
    QTest::newRow("empty set") << qint64(5) << qint64(0) << 0.0;
    // 2147483646 of 2147483647 is 99.99999995 percent, which rounds up to 100.0.
    QTest::newRow("32-bit counts") << qint64(2147483646) << qint64(2147483647) << 100.0;
}

// QCOMPARE on doubles uses QtTest's fuzzy comparison, so the expected tenths need not be
// bit-exact.
void tst_Overview::completedPercent() {
    QFETCH(qint64, studied);
    QFETCH(qint64, total);
    QFETCH(double, percent);
    QCOMPARE(CardSetOverview::CompletedPercent(studied, total), percent);
}

// Each of the two flags alone picks its own kind, 5 or 6, and neither flag gives -1.
void tst_Overview::continueKinds() {
    QCOMPARE(CardSetOverview::ContinueStudyKind(true, false), 5);
    QCOMPARE(CardSetOverview::ContinueStudyKind(false, true), 6);
    QCOMPARE(CardSetOverview::ContinueStudyKind(false, false), -1);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, which is enough because nothing here
// creates a widget.
QTEST_GUILESS_MAIN(tst_Overview)
#include "tst_overview.moc"
