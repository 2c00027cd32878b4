/*
 * Checks IntroFrmLayout::Arrange, a pure function that takes designed control rectangles in twips,
 * a mode, a reading direction and the client and outer sizes, and returns new rectangles plus
 * visibility flags. Designed supplies the starting rectangles and Arrange packs them with the
 * sizes into an Input. The data-driven passes test compares selected rectangles per mode. The
 * other tests cover the link group hiding at one exact width, modes that leave the list's controls
 * alone, and placements that are skipped when a height would be negative or a control is absent.
 */
#include "shell/IntroFrmLayout.h"

#include <QtTest>

using Places = QHash<QString, QRectF>;
using Flags = QHash<QString, bool>;

namespace {

// The main window's controls as designed (twips, inside their containers).
Places Designed() {
    // Coordinates are relative to each control's container, so CongratesLBL is inside
    // ContinueFrame and WaitingGIF inside GIFcontainer.
    return {
        {"TopPic", {0, 0, 12000, 480}},
        {"BackCMD", {0, 0, 600, 480}},
        {"BannerLBL", {600, 0, 6000, 480}},
        {"FileMnu", {180, 25, 700, 430}},
        {"SettingCMD", {955, 25, 1000, 430}},
        {"HelpMnu", {2030, 25, 700, 430}},
        {"VersionNumLBL", {9000, 30, 2715, 420}},
        {"CMD4", {0, 0, 1200, 420}},
        {"OpenWebsiteCMD", {1300, 0, 600, 420}},
        {"LikeCMD", {2000, 0, 600, 420}},
        {"BackLabel2", {0, 480, 12000, 500}},
        {"Label1", {120, 570, 1500, 330}},
        {"RefreshCMD", {10000, 530, 495, 375}},
        {"MoveCardSetUpCMD", {11000, 530, 495, 375}},
        {"MoveCardSetDownCMD", {10500, 530, 495, 375}},
        {"DecksList", {120, 960, 11760, 6000}},
        {"InstructionsCtl", {120, 570, 11760, 6420}},
        {"ShadowBarImg", {0, 980, 12000, 135}},
        {"ShadowBar2", {0, 7000, 12000, 135}},
        {"ShadowImgGray", {0, 480, 12000, 135}},
        {"Picture1", {0, 8000, 12000, 780}},
        {"SharedListsCmd", {4800, 120, 2400, 525}},
        {"Picture2", {2000, 1000, 7440, 6285}},
        {"ContinueFrame", {0, 2000, 7440, 2175}},
        {"InfoLbl", {0, 2000, 7440, 2175}},
        {"CongratesLBL", {100, 100, 7000, 600}},
        {"Frame1", {2000, 1000, 7440, 6285}},
        {"CardSetStatusBar", {0, 8000, 12000, 300}},
        {"ShowStatisticsCMD", {4000, 7300, 2000, 400}},
        {"Image1", {0, 480, 12000, 7000}},
        {"StatisticsPic", {0, 480, 12000, 8000}},
        {"StatisticsHeadingLBL", {55, 225, 11000, 500}},
        {"MSChart1", {120, 800, 11000, 6000}},
        {"CardSetBrowserCtl1", {0, 0, 9000, 6000}},
        {"StudyCardSetCtl1", {0, 0, 9000, 6000}},
        {"GIFcontainer", {0, 0, 12000, 9000}},
        {"WaitingGIF", {0, 0, 960, 960}},
        {"notificationLBL", {0, 0, 15, 15}},
    };
}

// sw and sh are the client area's scale size, w and h the outer window size; rows tells whether
// the list has any rows.
IntroFrmLayout::Result Arrange(qint32 mode, bool rtl, double sw, double sh, double w, double h, bool rows = true,
                               const Places& places = Designed()) {
    IntroFrmLayout::Input input;
    input.mode = mode;
    input.rightToLeft = rtl;
    input.scaleWidth = sw;
    input.scaleHeight = sh;
    input.width = w;
    input.height = h;
    input.listHasRows = rows;
    input.places = places;
    return IntroFrmLayout::Arrange(input);
}

} // namespace

class tst_MainWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void passes_data();
    void passes();
    void linkGroupHidesBeforeReachingTheMenus_data();
    void linkGroupHidesBeforeReachingTheMenus();
    void overviewAndStatisticsKeepTheListPlaces();
    void aPlacementThatCannotBeMadeIsSkipped();
};

// Each row lists only the rectangles and flags it checks; anything not named is left unchecked.
void tst_MainWindowLayout::passes_data() {
    QTest::addColumn<qint32>("mode");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QRectF>("client"); // scale width and height
    QTest::addColumn<QSizeF>("outer");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<Places>("expected");
    QTest::addColumn<Flags>("visible");

    // Width is 19200 and height 10800 for both the client and the outer size, so every rectangle
    // below is derived from these.
    const QRectF wide(0, 0, 19200, 10800);
    // Derived values: BannerLBL is 19200 - 600 wide; DecksList is 19200 - 2*120; Picture1 sits at
    // 10800 - 780 = 10020; ShadowBar2 sits at 10020 - 135; SharedListsCmd is centred at (19200 -
    // 2400) / 2 = 8400; the three list buttons step left by 520 from 18680; WaitingGIF is centred
    // at (19200 - 960) / 2 and (10800 - 960) / 2.
    QTest::newRow("list, left to right") << 0 << false << wide << QSizeF(19200, 10800) << true
                                         << Places{{"TopPic", {0, 0, 19200, 480}},
                                                   {"BannerLBL", {600, 0, 18600, 480}},
                                                   {"BackLabel2", {0, 480, 19200, 500}},
                                                   {"ShadowBarImg", {0, 980, 19200, 135}}, // under the band
                                                   {"DecksList", {120, 960, 18960, 8860}},
                                                   {"Picture1", {0, 10020, 19200, 780}},
                                                   {"ShadowBar2", {0, 9885, 19200, 135}},
                                                   {"SharedListsCmd", {8400, 120, 2400, 525}},
                                                   {"FileMnu", {180, 25, 700, 430}},
                                                   {"SettingCMD", {955, 25, 1000, 430}},
                                                   {"HelpMnu", {2030, 25, 700, 430}},
                                                   {"Label1", {120, 570, 1500, 330}},
                                                   {"MoveCardSetUpCMD", {18680, 530, 495, 375}},
                                                   {"MoveCardSetDownCMD", {18160, 530, 495, 375}},
                                                   {"RefreshCMD", {17640, 530, 495, 375}},
                                                   {"VersionNumLBL", {16435, 30, 2715, 420}},
                                                   {"InstructionsCtl", {120, 570, 18960, 9280}},
                                                   {"GIFcontainer", {0, 0, 19200, 10800}},
                                                   {"WaitingGIF", {9120, 4920, 960, 960}},
                                                   {"notificationLBL", {19185, 10800, 15, 15}}}
                                         << Flags{{"VersionNumLBL", true}};
    // With no rows the shadow moves from 980 up to 480, the bottom of the top bar.
    QTest::newRow("empty list: shadow under the top bar")
        << 0 << false << wide << QSizeF(19200, 10800) << false << Places{{"ShadowBarImg", {0, 480, 19200, 135}}}
        << Flags{{"VersionNumLBL", true}};
    // Mirrored as width - x - w: FileMnu 19200 - 180 - 700 = 18320 and SettingCMD 19200 - 955 -
    // 1000 = 17245. The list buttons step right by 520 from 25, and the link group runs 0, 615,
    // 1230.
    QTest::newRow("list, right to left") << 0 << true << wide << QSizeF(19200, 10800) << true
                                         << Places{{"FileMnu", {18320, 25, 700, 430}}, // ends 180 from the right
                                                   {"SettingCMD", {17245, 25, 1000, 430}},
                                                   {"HelpMnu", {16470, 25, 700, 430}},
                                                   {"Label1", {17580, 570, 1500, 330}}, // right-aligned with the list
                                                   {"RefreshCMD", {25, 530, 495, 375}},
                                                   {"MoveCardSetUpCMD", {545, 530, 495, 375}},
                                                   {"MoveCardSetDownCMD", {1065, 530, 495, 375}},
                                                   {"VersionNumLBL", {105, 30, 2715, 420}},
                                                   {"LikeCMD", {0, 0, 600, 420}},
                                                   {"OpenWebsiteCMD", {615, 0, 600, 420}},
                                                   {"CMD4", {1230, 0, 1200, 420}}, // apart from the other two
                                                   {"SharedListsCmd", {8400, 120, 2400, 525}},
                                                   {"notificationLBL", {0, 10800, 15, 15}}} // bottom-left corner
                                         << Flags{{"VersionNumLBL", true}};
    // Picture2 is centred horizontally at (19200 - 7440) / 2 = 5880. ShowStatisticsCMD is centred
    // under it at 5880 + (7440 - 2000) / 2 = 8600 and starts where Picture2 ends, 2167.5 + 6285.
    // The status bar sits at 10800 - 300, and Image1 fills 480 to 10500.
    QTest::newRow("overview, tall window") << 1 << false << wide << QSizeF(19200, 10800) << true
                                           << Places{{"TopPic", {0, 0, 19200, 480}},
                                                     {"BannerLBL", {600, 0, 18600, 480}},
                                                     {"ContinueFrame", {15, 980, 7410, 2175}},
                                                     {"InfoLbl", {15, 980, 7410, 2175}}, // inside the frame
                                                     {"CongratesLBL", {0, 0, 7410, 600}},
                                                     {"CardSetStatusBar", {0, 10500, 19200, 300}},
                                                     {"Picture2", {5880, 2167.5, 7440, 6285}},
                                                     {"Frame1", {5880, 2167.5, 7440, 6285}},
                                                     {"ShowStatisticsCMD", {8600, 8452.5, 2000, 400}},
                                                     {"Image1", {0, 480, 19200, 10020}},
                                                     {"notificationLBL", {19185, 10800, 15, 15}}}
                                           << Flags{{"CardSetStatusBar", true}};
    // Without the status bar the background reaches the bottom edge, and (below 10080) beyond it.
    QTest::newRow("overview, low window: no status bar")
        << 1 << false << QRectF(0, 0, 19200, 7500) << QSizeF(19200, 7900) << true
        << Places{{"Image1", {0, -1090, 19200, 9680}}} << Flags{{"CardSetStatusBar", false}};
    // Picture2 is centred in the 10000-wide client at 1280, while Image1 extends 600 past each
    // side, 10000 + 1200 wide.
    QTest::newRow("overview, small window: background overflows both sides")
        << 1 << false << QRectF(0, 0, 10000, 7000) << QSizeF(10200, 7500) << true
        << Places{{"Image1", {-600, -1290, 11200, 9580}}, {"Picture2", {1280, 480, 7440, 6285}}}
        << Flags{{"CardSetStatusBar", false}};
    // The panel is clamped to y = 480 rather than centred, and the statistics button follows at
    // 480 + 6285 = 6765.
    QTest::newRow("overview, very short window: panel stays under the top bar")
        << 1 << false << QRectF(0, 0, 19200, 3000) << QSizeF(19200, 3400) << true
        << Places{{"Picture2", {5880, 480, 7440, 6285}}, {"ShowStatisticsCMD", {8600, 6765, 2000, 400}}}
        << Flags{{"CardSetStatusBar", false}};
    // The statistics picture spans from 25 to the right edge, 19200 - 25 wide, and the heading is
    // 19200 - 55 wide.
    QTest::newRow("statistics") << 3 << false << wide << QSizeF(19200, 10800) << true
                                << Places{{"ShadowImgGray", {0, 480, 19200, 135}},
                                          {"StatisticsPic", {25, 480, 19175, 10800}},
                                          {"StatisticsHeadingLBL", {55, 225, 19145, 500}},
                                          {"MSChart1", {120, 800, 18675, 9600}}}
                                << Flags{};
    // Hosted screens take the whole window from 0, 0, over the top bar.
    QTest::newRow("browser covers the top bar") << 4 << false << wide << QSizeF(19200, 10800) << true
                                                << Places{{"CardSetBrowserCtl1", {0, 0, 19200, 10800}}} << Flags{};
    QTest::newRow("study screen, right to left")
        << 5 << true << wide << QSizeF(19200, 10800) << true
        << Places{{"StudyCardSetCtl1", {0, 0, 19200, 10800}}, {"notificationLBL", {0, 10800, 15, 15}}} << Flags{};
}

void tst_MainWindowLayout::passes() {
    QFETCH(qint32, mode);
    QFETCH(bool, rtl);
    QFETCH(QRectF, client);
    QFETCH(QSizeF, outer);
    QFETCH(bool, rows);
    QFETCH(Places, expected);
    QFETCH(Flags, visible);
    // The client rect carries only the scale size; its origin is not passed on.
    const auto result = Arrange(mode, rtl, client.width(), client.height(), outer.width(), outer.height(), rows);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(result.places.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(result.places.value(it.key()), it.value());
    }
    for (auto it = visible.cbegin(); it != visible.cend(); ++it)
        QCOMPARE(result.visible.value(it.key(), !it.value()), it.value());
    // A hosted screen is placed only in its own mode.
    QCOMPARE(result.places.contains("CardSetBrowserCtl1"), mode == 4);
    QCOMPARE(result.places.contains("StudyCardSetCtl1"), mode == 5);
}

// With width == 19200-style equal client and outer sizes, VersionNumLBL starts at width - 50 -
// 2715. At 5495 that is 2730, exactly where HelpMnu ends (2030 + 700).
void tst_MainWindowLayout::linkGroupHidesBeforeReachingTheMenus_data() {
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("shown");
    // Left to right the menus end at 2730; right to left the group ends at 2820.
    QTest::newRow("ltr, touching") << false << 5495.0 << true;
    QTest::newRow("ltr, one twip narrower") << false << 5494.0 << false;
    // Widening after a hidden state shows the label again, so the flag depends only on the width
    // of each call.
    QTest::newRow("ltr, widened again") << false << 9000.0 << true;
    // Right to left, the label ends at 105 + 2715 = 2820 and the mirrored HelpMnu starts at width
    // - 2730, so they touch at 5550.
    QTest::newRow("rtl, touching") << true << 5550.0 << true;
    QTest::newRow("rtl, one twip narrower") << true << 5549.0 << false;
}

void tst_MainWindowLayout::linkGroupHidesBeforeReachingTheMenus() {
    QFETCH(bool, rtl);
    QFETCH(double, width);
    QFETCH(bool, shown);
    // Mode 0 is the list face, the only one that decides the label's visibility in these cases.
    const auto result = Arrange(0, rtl, width, 9000, width, 9000);
    QCOMPARE(result.visible.value("VersionNumLBL"), shown);
}

void tst_MainWindowLayout::overviewAndStatisticsKeepTheListPlaces() {
    // Modes 1 and 3 return no rectangle for the list's controls and no VersionNumLBL flag, so
    // those controls keep the places they had.
    for (qint32 mode : {1, 3}) {
        const auto result = Arrange(mode, false, 19200, 10800, 19200, 10800);
        for (const char* name : {"FileMnu", "VersionNumLBL", "DecksList", "Label1", "Picture1", "InstructionsCtl"})
            QVERIFY2(!result.places.contains(name), name);
        QVERIFY(!result.visible.contains("VersionNumLBL"));
    }
}

void tst_MainWindowLayout::aPlacementThatCannotBeMadeIsSkipped() {
    // So short that the list's height would be negative: the list keeps its place, the rest goes on.
    auto result = Arrange(0, false, 19200, 1500, 19200, 1500);
    QVERIFY(!result.places.contains("DecksList"));
    QCOMPARE(result.places.value("Picture1"), QRectF(0, 720, 19200, 780));
    // InstructionsCtl comes back exactly as designed, so its placement was also skipped rather
    // than clamped.
    QCOMPARE(result.places.value("InstructionsCtl"), QRectF(120, 570, 11760, 6420));

    // A control that is not there: what needs it is skipped, nothing else.
    Places places = Designed();
    // HelpMnu is placed after SettingCMD, so removing SettingCMD drops HelpMnu too, while FileMnu
    // and the right-hand buttons are still placed.
    places.remove("SettingCMD");
    // Without Picture2, mode 1 cannot place Frame1 or ContinueFrame, yet Image1 still gets its
    // usual 480 to 10500 span.
    places.remove("Picture2");
    result = Arrange(0, false, 19200, 10800, 19200, 10800, true, places);
    QVERIFY(result.places.contains("FileMnu"));
    QVERIFY(!result.places.contains("SettingCMD") && !result.places.contains("HelpMnu"));
    QCOMPARE(result.places.value("RefreshCMD").left(), 17640.0);
    result = Arrange(1, false, 19200, 10800, 19200, 10800, true, places);
    QVERIFY(!result.places.contains("Frame1") && !result.places.contains("ContinueFrame"));
    QCOMPARE(result.places.value("Image1"), QRectF(0, 480, 19200, 10020));
}

QTEST_MAIN(tst_MainWindowLayout)
#include "tst_mainwindowlayout.moc"
