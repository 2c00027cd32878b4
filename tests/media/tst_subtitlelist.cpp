// The subtitle list and the Subtitles Show window on real WebEngine pages, over a video window whose
// media player only takes notes; the list's line builder headless.

#include "controls/ControlHooks.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/SubtilesPreviewCtl.h"
#include "media/SubtitleListLines.h"
#include "media/SubtitlesMod.h"
#include "media/SubtitlesPreviewForm.h"
#include "media/VideoFrm.h"
#include "platform/Settings.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/LanguageDatabase.h"
#include "store/MediaFolder.h"
#include "store/StringMod.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/media/AudioTestKit.h"
#include "tests/media/SubtitleTestKit.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace audiotest;
using platform::Browser;

using subtitletest::Srt;

class tst_SubtitleList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void lineBuilder();
    void arrowSeconds_data();
    void arrowSeconds();

    void listsTrack();
    void emptyTrackAndOtherIndex();
    void marking();
    void arrowClickSeeks();
    void keys();
    void menu();

    void trackMenu();
    void closeBoxHidesEscUnloads();
    void openWithVideoAndPlayPicture();

private:
    Browser& page() { return *m_form->SubtilesPreviewCtl1->browser(); }
    QVariant js(const QString& script) { return page().evaluate(script); }
    void selectCaption(qint32 id) {
        js(QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('%1'));"
                          "var s=getSelection();s.removeAllRanges();s.addRange(r);true")
               .arg(id));
    }
    int scrollTop() { return js(QStringLiteral("document.scrollingElement.scrollTop")).toInt(); }
    // The form, loaded, shown and active, listing track 0.
    void openForm();

    testsupport::TempDataFolder m_data;
    testsupport::TempSettings m_settings;
    subtitletest::LanguageDbCopy m_languageDb;
    std::unique_ptr<Form> m_main;
    QPointer<VideoFrm> m_video;
    FakeBackend* m_backend = nullptr;
    QPointer<SubtitlesPreviewForm> m_form;
    QStringList m_calls;
};

void tst_SubtitleList::initTestCase() {
    BaseMod::SetDataPath(m_data.dataPath());
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    QVERIFY(QFile::exists(BaseMod::MediaFolder + "SubArrow.png"));
    QVERIFY2(m_languageDb.open(), "the build's lang.db is missing");

    // Track 0: sixty lines, two with one start time, one caption that looks like markup; track 1 has none.
    QList<std::pair<qint32, QString>> cues;
    for (int i = 1; i <= 60; ++i)
        cues.append({i * 1000, QStringLiteral("line %1").arg(i)});
    cues.insert(5, {5000, QStringLiteral("second of two")});
    cues[2].second = QStringLiteral("a &lt; b &amp; &lt;img src=x&gt; &lt;b&gt;not bold&lt;/b&gt;");
    cues[9].second = QStringLiteral("hello world<br>and more");
    cues.append({13500, QStringLiteral("late")});
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "clip.txt", Srt(cues)));
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "clip_2.txt", "no cues here\n"));

    m_main = std::make_unique<Form>(QStringLiteral("main"));
    m_main->show();
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
    m_video = new VideoFrm(std::unique_ptr<AudioBackend>(m_backend = new FakeBackend), m_main.get());
    m_backend->durations = {{"clip.mp4", 100}};
    MediaMod::InstallVideoWindowFactory([this] { return m_video.data(); });
    MediaMod::CreateVideoWindow();
    QVERIFY(m_video->loadVideo("clip.mp4", true));
    // The tests mark lines themselves; the video window's follow-up would mark the (absent) current cue.
    m_video->Scroll2SubtitleTimer.stop();
    QVERIFY(SubtitlesMod::SubtitleTrackLoaded[0] && SubtitlesMod::SubtitleTrackLoaded[1]);
    QCOMPARE(SubtitlesMod::SubtitleTableRs[0].recordCount(), 62);
    QCOMPARE(SubtitlesMod::SubtitleTableRs[1].recordCount(), 0);
}

void tst_SubtitleList::cleanupTestCase() {
    SubtitlesPreviewForm::UnloadLoaded();
    if (m_video)
        m_video->Unload();
    QTRY_VERIFY(!m_video);
    MediaMod::InstallVideoWindowFactory(nullptr);
    m_main.reset();
    MediaHooks::handlers() = {};
}

void tst_SubtitleList::init() {
    m_calls.clear();
    auto& hooks = ControlHooks::handlers();
    hooks.HotKeyCtlF = [this](const QString& word) {
        m_calls << QStringLiteral("search:") + word;
        return true;
    };
    hooks.OpenLanguageToolsFrm = [this](const QString& text) { m_calls << QStringLiteral("tools:") + text; };
    hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
        m_calls << QStringLiteral("card:%1|%2|%3").arg(front, back).arg(set);
    };
    MediaMod::InstallControlHooks();
    m_backend->calls.clear();
}

void tst_SubtitleList::cleanup() {
    ControlHooks::handlers() = {};
}

void tst_SubtitleList::openForm() {
    m_form = SubtitlesPreviewForm::Load(m_main.get());
    QVERIFY(m_form);
    QVERIFY(m_form->SubtilesPreviewCtl1->docReady());
    // The offscreen platform keeps a hidden window as its focus window: activate another one first.
    if (!m_form->isVisible()) {
        m_main->activateWindow();
        QTRY_VERIFY(m_main->isActiveWindow());
    }
    QVERIFY(browsertest::showAndFocus(*m_form, page()));
    QTRY_VERIFY(SubtitlesMod::SubtitlesWindowOpen);
    if (m_form->currentSubIndex != 0)
        m_form->SubtilesPreviewCtl1->setData(0);
    QTRY_COMPARE(js(QStringLiteral("document.querySelectorAll('div[id]').length")).toInt(), 62);
    // Key-downs reported from now on (scripts run in order: the listener is in place once this answers).
    page().listen({QStringLiteral("keydown")});
    js(QStringLiteral("true"));
}

void tst_SubtitleList::lineBuilder() {
    const QString arrow = QStringLiteral("file:///d/J/SubArrow.png");
    QCOMPARE(SubtitleListLines::Line(12400, QStringLiteral("one<br>two"), arrow),
             QStringLiteral("<img SubTime=\"12400\" style=  \" float: left; clear: left;  \"   "
                            "src=\"file:///d/J/SubArrow.png\"><div id=\"12400\">one<br>two</div><br>"));
    // Captions are text: markup in them shows as typed, line breaks stay.
    QCOMPARE(SubtitleListLines::Line(0, QStringLiteral("a < b & <img src=x><br>\"q\"\nr"), arrow),
             QStringLiteral("<img SubTime=\"0\" style=  \" float: left; clear: left;  \"   "
                            "src=\"file:///d/J/SubArrow.png\"><div id=\"0\">a &lt; b &amp; &lt;img src=x&gt;<br>"
                            "&quot;q&quot;<br>r</div><br>"));
    // A media folder whose path holds blanks, quotes or "&" still gives one attribute value.
    QCOMPARE(SubtitleListLines::ArrowSource(QStringLiteral("/home/a b/\"x\"&y/J/")),
             QStringLiteral("file:///home/a%20b/%22x%22&amp;y/J/SubArrow.png"));
}

void tst_SubtitleList::arrowSeconds_data() {
    QTest::addColumn<QString>("subTime");
    QTest::addColumn<int>("seconds"); // -1: no seek
    QTest::newRow("12400") << "12400" << 12;
    QTest::newRow("12500 half to even") << "12500" << 12;
    QTest::newRow("13500 half to even") << "13500" << 14;
    QTest::newRow("400") << "400" << 0;
    QTest::newRow("negative") << "-2600" << 0;
    QTest::newRow("not a number") << "abc" << -1;
    QTest::newRow("empty (a caption)") << "" << -1;
    QTest::newRow("beyond 32 bits") << "9e15" << -1;
}

void tst_SubtitleList::arrowSeconds() {
    QFETCH(QString, subTime);
    QFETCH(int, seconds);
    const std::optional<qint32> got = SubtitleListLines::ArrowSeconds(subTime);
    QCOMPARE(got.value_or(-1), seconds);
}

void tst_SubtitleList::listsTrack() {
    openForm();
    QCOMPARE(m_form->currentSubIndex, qint16(0));
    QCOMPARE(js(QStringLiteral("document.getElementById('1000').textContent")).toString(), QStringLiteral("line 1"));
    // The markup-like caption shows literally and makes no element.
    QCOMPARE(js(QStringLiteral("document.getElementById('3000').textContent")).toString(),
             QStringLiteral("a < b & <img src=x> <b>not bold</b>"));
    QCOMPARE(js(QStringLiteral("document.getElementById('3000').children.length")).toInt(), 0);
    // Both cues of one start time are listed; the arrows are the media folder's picture, loaded.
    QCOMPARE(js(QStringLiteral("document.querySelectorAll('div[id=\"5000\"]').length")).toInt(), 2);
    QTRY_VERIFY(js(QStringLiteral("var i=document.querySelector('img[SubTime=\"1000\"]');i.complete&&i.naturalWidth>0"))
                    .toBool());
}

void tst_SubtitleList::emptyTrackAndOtherIndex() {
    openForm();
    SubtilesPreviewCtl* list = m_form->SubtilesPreviewCtl1;
    js(QStringLiteral("window.scrollTo(0,400);true"));
    list->setData(1);
    QCOMPARE(m_form->currentSubIndex, qint16(1));
    QTRY_COMPARE(js(QStringLiteral("document.body.innerHTML")).toString(), QString());
    QCOMPARE(scrollTop(), 0);
    list->setData(0);
    QTRY_COMPARE(js(QStringLiteral("document.querySelectorAll('div[id]').length")).toInt(), 62);
    list->setData(5);
    QCOMPARE(m_form->currentSubIndex, qint16(5));
    QTRY_COMPARE(js(QStringLiteral("document.body.innerHTML")).toString(), QString());
}

void tst_SubtitleList::marking() {
    openForm();
    SubtilesPreviewCtl* list = m_form->SubtilesPreviewCtl1;
    auto className = [this](qint32 id) {
        return js(QStringLiteral("document.getElementById('%1').className").arg(id)).toString();
    };
    js(QStringLiteral("window.scrollTo(0,0);true"));
    // A line in view is marked without scrolling.
    list->Scroll2CurrentSubtitle(2000);
    QCOMPARE(className(2000), QStringLiteral("mark"));
    QCOMPARE(list->markedStartTime(), 2000);
    QCOMPARE(scrollTop(), 0);
    // A line below the view comes to the top; the old mark goes.
    list->Scroll2CurrentSubtitle(50000);
    QCOMPARE(className(50000), QStringLiteral("mark"));
    QCOMPARE(className(2000), QStringLiteral("unmark"));
    QVERIFY(scrollTop() > 0);
    QCOMPARE(js(QStringLiteral("Math.round(document.getElementById('50000').getBoundingClientRect().top)")).toInt(), 0);
    // A start time without a line leaves the mark.
    list->Scroll2CurrentSubtitle(-1);
    QCOMPARE(className(50000), QStringLiteral("mark"));
    QCOMPARE(list->markedStartTime(), 50000);
    // Of two cues with one start time, the first is marked.
    list->Scroll2CurrentSubtitle(5000);
    QCOMPARE(js(QStringLiteral("document.querySelectorAll('div[id=\"5000\"]')[0].className")).toString(),
             QStringLiteral("mark"));
    QCOMPARE(js(QStringLiteral("document.querySelectorAll('div[id=\"5000\"]')[1].className")).toString(), QString());
    // The window passes a start time on once; the reset lets the next update mark again.
    m_form->Scroll2Subtitle(6000);
    QCOMPARE(m_form->currentSubtitleStartTime, 6000);
    js(QStringLiteral("document.getElementById('6000').className='x';true"));
    m_form->Scroll2Subtitle(6000);
    QCOMPARE(className(6000), QStringLiteral("x"));
    list->resetStyleClasses();
    QCOMPARE(m_form->currentSubtitleStartTime, -1);
    QTRY_COMPARE(className(6000), QStringLiteral("unmark"));
    // A cue that starts while the page has no lines yet is marked once they come.
    js(QStringLiteral("document.body.innerHTML='';true"));
    m_form->Scroll2Subtitle(7000);
    QCOMPARE(list->markedStartTime(), 6000);
    list->setData(0);
    m_form->Scroll2Subtitle(7000);
    QCOMPARE(className(7000), QStringLiteral("mark"));
    QCOMPARE(m_form->currentSubtitleStartTime, 7000);
}

void tst_SubtitleList::arrowClickSeeks() {
    openForm();
    m_form->SubtilesPreviewCtl1->Scroll2CurrentSubtitle(60000);
    browsertest::click(page(), QStringLiteral("img[SubTime=\"13500\"]"));
    QTRY_VERIFY(m_backend->calls.contains("pos 14"));
    // A click on a caption seeks nowhere.
    m_backend->calls.clear();
    browsertest::click(page(), QStringLiteral("div[id=\"13500\"]"));
    QTest::qWait(300);
    QVERIFY(!m_backend->calls.join(' ').contains("pos"));
}

void tst_SubtitleList::keys() {
    openForm();
    QWidget* input = page().inputWidget();
    // Ctrl+F searches once, at the release, with the trimmed selection.
    selectCaption(9000);
    QTest::keyPress(input, Qt::Key_F, Qt::ControlModifier);
    QTest::qWait(100);
    QVERIFY(m_calls.isEmpty());
    QTest::keyRelease(input, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(m_calls, QStringList{"search:hello world\nand more"});
    // Ctrl+T and Ctrl+G are the window's, with the list's trimmed selection.
    selectCaption(1000);
    m_calls.clear();
    QTest::keyClick(input, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(m_calls, (QStringList{"tools:line 1", "card:line 1||-1"}));
    QVERIFY(browsertest::keyReachesPage(page(), Qt::Key_T, Qt::ControlModifier, 'T'));

    // Up and Down scroll by 55 pixels, and the page does not scroll by itself for them.
    js(QStringLiteral("window.scrollTo(0,200);true"));
    QTest::keyClick(input, Qt::Key_Down);
    QTRY_COMPARE(scrollTop(), 255);
    QTest::keyClick(input, Qt::Key_Up);
    QTest::keyClick(input, Qt::Key_Up);
    QTRY_COMPARE(scrollTop(), 145);
    QVERIFY(!browsertest::keyReachesPage(page(), Qt::Key_Down, Qt::NoModifier, 40));

    // Space plays or pauses; Right seeks forward and still reaches the page, with Ctrl it does not.
    m_backend->calls.clear();
    QTest::keyClick(input, Qt::Key_Space);
    QTRY_VERIFY(m_backend->calls.contains("pause"));
    QVERIFY(browsertest::keyReachesPage(page(), Qt::Key_Right, Qt::NoModifier, 39));
    QVERIFY(!browsertest::keyReachesPage(page(), Qt::Key_Right, Qt::ControlModifier, 39));
    QVERIFY(!browsertest::keyReachesPage(page(), Qt::Key_C, Qt::ControlModifier, 67));
}

void tst_SubtitleList::menu() {
    openForm();
    js(QStringLiteral("getSelection().removeAllRanges();true"));
    m_backend->change(MediaMod::Playing);
    QVERIFY(browsertest::withPopupMenu(page(), QStringLiteral("div[id=\"1000\"]"), [](QMenu* menu) {
        QCOMPARE(browsertest::menuEntries(menu),
                 (QStringList{"Copy [off]", "-", "Pause", "Forward", "Backward", "-", "Search for card\tCtrl+F",
                              "Language Tools\tCtrl+T", "Create new card\tCtrl+G"}));
        for (QAction* action : menu->actions())
            QVERIFY(action->isSeparator() || !action->icon().isNull());
    }));
    QVERIFY(m_calls.isEmpty());

    selectCaption(2000);
    m_backend->change(MediaMod::Paused);
    QVERIFY(browsertest::withPopupMenu(page(), QStringLiteral("div[id=\"2000\"]"), [](QMenu* menu) {
        QVERIFY(browsertest::menuAction(menu, 103)->isEnabled());
        QCOMPARE(browsertest::menuAction(menu, 100)->text(), QStringLiteral("Play"));
        browsertest::choose(menu, 122);
    }));
    QTRY_COMPARE(m_calls, QStringList{"tools:line 2"});
    selectCaption(2000);
    QVERIFY(browsertest::withPopupMenu(page(), QStringLiteral("div[id=\"2000\"]"),
                                       [](QMenu* menu) { browsertest::choose(menu, 103); }));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 2"));
}

void tst_SubtitleList::trackMenu() {
    openForm();
    // Both tracks: track 0 is listed, only the other can be chosen.
    {
        std::unique_ptr<QMenu> menu(m_form->buildTrackMenu());
        QCOMPARE(browsertest::menuEntries(menu.get()), (QStringList{"Subtitles File #1 [off]", "Subtitles File #2"}));
    }
    // Dismissed, the menu still lets the next update mark again.
    m_form->currentSubtitleStartTime = 4000;
    QVERIFY(browsertest::catchPopupMenu([this] { m_form->SettingCMD_Click(); }, [](QMenu* menu) { menu->close(); }));
    QCOMPARE(m_form->currentSubtitleStartTime, -1);
    QVERIFY(m_form->isEnabled());
    // Chosen: track 1 is listed.
    QVERIFY(browsertest::catchPopupMenu([this] { m_form->SettingCMD_Click(); },
                                        [](QMenu* menu) { browsertest::choose(menu, 2); }));
    QTRY_COMPARE(m_form->currentSubIndex, qint16(1));
    QTRY_COMPARE(js(QStringLiteral("document.body.innerHTML")).toString(), QString());
    // No track: nothing to choose.
    const bool loaded[2] = {SubtitlesMod::SubtitleTrackLoaded[0], SubtitlesMod::SubtitleTrackLoaded[1]};
    SubtitlesMod::SubtitleTrackLoaded[0] = SubtitlesMod::SubtitleTrackLoaded[1] = false;
    {
        std::unique_ptr<QMenu> menu(m_form->buildTrackMenu());
        QCOMPARE(browsertest::menuEntries(menu.get()),
                 (QStringList{"Subtitles File #1 [off]", "Subtitles File #2 [off]"}));
    }
    SubtitlesMod::SubtitleTrackLoaded[0] = loaded[0];
    SubtitlesMod::SubtitleTrackLoaded[1] = loaded[1];
}

void tst_SubtitleList::closeBoxHidesEscUnloads() {
    openForm();
    // The close box hides the window; it stays loaded with its list.
    m_form->close();
    QVERIFY(m_form);
    QVERIFY(!m_form->isVisible());
    QVERIFY(!SubtitlesMod::SubtitlesWindowOpen);
    QCOMPARE(SubtitlesPreviewForm::Loaded(), m_form.data());
    openForm();
    // Shift+Esc neither hides nor unloads.
    QTest::keyClick(page().inputWidget(), Qt::Key_Escape, Qt::ShiftModifier);
    QTest::qWait(200);
    QVERIFY(m_form && m_form->isVisible());
    // Esc typed in the list unloads it; the next opening makes a fresh one.
    QTest::keyClick(page().inputWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!m_form);
    QVERIFY(!SubtitlesPreviewForm::Loaded());
    QVERIFY(!SubtitlesMod::SubtitlesWindowOpen);
}

void tst_SubtitleList::openWithVideoAndPlayPicture() {
    platform::SaveSetting("Setting", "AutoShowSubtitlesPreviewWindow", "0");
    openForm();
    QVERIFY(!m_form->AutoShowSubtitlesPreviewWindowCheck->isChecked());
    QTest::mouseClick(m_form->AutoShowSubtitlesPreviewWindowCheck, Qt::LeftButton, {},
                      QPoint(6, m_form->AutoShowSubtitlesPreviewWindowCheck->height() / 2));
    QCOMPARE(platform::GetSetting("Setting", "AutoShowSubtitlesPreviewWindow", "x"), QStringLiteral("1"));
    QTest::mouseClick(m_form->AutoShowSubtitlesPreviewWindowCheck, Qt::LeftButton, {},
                      QPoint(6, m_form->AutoShowSubtitlesPreviewWindowCheck->height() / 2));
    QCOMPARE(platform::GetSetting("Setting", "AutoShowSubtitlesPreviewWindow", "x"), QStringLiteral("0"));
    // The play picture only while the video is paused.
    const struct {
        int state;
        bool play;
    } rows[] = {{MediaMod::Paused, true},
                {MediaMod::Playing, false},
                {MediaMod::Stopped, false},
                {MediaMod::MediaEnded, false}};
    for (const auto& row : rows) {
        m_backend->state = row.state;
        m_form->UpdatePlayPauseCmdStatus();
        QCOMPARE(m_form->PlayIconShown(), row.play);
    }
    m_backend->state = MediaMod::Playing;
}

QTEST_MAIN(tst_SubtitleList)
#include "tst_subtitlelist.moc"
