// The quick commands of the shortcut keys on a real card database, with the windows they open faked.

#include "controls/ControlHooks.h"
#include "controls/CreateCardWindow.h"
#include "controls/FormsModule.h"
#include "platform/Recordset.h"
#include "shell/QuickCommands.h"
#include "store/CardSets.h"
#include "store/NewCards.h"
#include "store/card.h"
#include "tests/store/CardStoreFixture.h"

#include <QtTest>
#include <stdexcept>

namespace {

// The active player as the media hooks report it, playing.
struct FakePlayer {
    // Starts as playing, so a test can see both that a command paused the player (false when a
    // hook runs) and whether it resumed it afterwards.
    bool playing = true;
    // Installs three media hooks into the shared handler table; the lambdas capture this, so the
    // object must outlive every call through them, and cleanup() empties the table after each
    // test.
    FakePlayer() {
        auto& h = ControlHooks::handlers();
        h.ActivePlayerKind = [] { return QStringLiteral("video"); };
        h.IsActivePlayerPlaying = [this] { return playing; };
        h.TogglePlayPause = [this] { playing = !playing; };
    }
};

// Plays the part of an open card-creation window: it shows itself at construction as a top-level
// window named CreateCardFrm while the object lives, and its overrides report no user input, its
// front text and whether it is still opening.
class FakeCreateCardFrm : public QWidget, public CreateCardWindow {
public:
    explicit FakeCreateCardFrm(const QString& front, bool opening = false) : m_front(front), m_opening(opening) {
        setObjectName(QStringLiteral("CreateCardFrm"));
        resize(200, 100);
        show();
    }
    bool UserInputsExists() override { return false; }
    QString PreSearchedCardFront() const override { return m_front; }
    bool Opening() const override { return m_opening; }

private:
    QString m_front;
    bool m_opening;
};

} // namespace

// Runs the quick commands on one card database that lives for the whole test case; each test
// installs its own window hooks and records what they were called with.
class tst_QuickCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void searchOpensTheCardOrTheSearchWindow_data();
    void searchOpensTheCardOrTheSearchWindow();
    void searchWithoutDatabaseOpensNothing();
    void createCardGuardsAgainstASecondRequest();
    void createCardFocusesTheWindowOfTheSameFront();
    void languageToolsLeaveMediaPaused();
    void installedForTheControls();

private:
    // Created in initTestCase and deleted in cleanupTestCase, so every test shares the same four
    // cards.
    testsupport::CardDatabaseStore* m_store = nullptr;
    // Card ids keyed by front text, so the expected preview line can name the exact card that
    // should open.
    QHash<QString, qint32> m_ids;
};

void tst_QuickCommands::initTestCase() {
    m_store = new testsupport::CardDatabaseStore;
    const qint32 set = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Words"));
    QVERIFY(set > 0);
    // pear and Pear differ only in letter case, so a search for either finds two cards; it's
    // checks that an apostrophe reaches the query intact.
    for (const QString& front : QStringList{"apple", "pear", "Pear", "it's"}) {
        const qint32 id = NewDBFunctionsMod::CreateNewCard(set, front, QStringLiteral("<p>back</p>"),
                                                           QStringLiteral("0"), 1, 0, QString());
        QVERIFY(id > 0);
        m_ids.insert(front, id);
    }
}

void tst_QuickCommands::cleanupTestCase() {
    delete m_store;
}

// Runs after each test: restores empty hooks so no lambda holding a finished test's locals can be
// called later, and clears the opening guard in case a test left it set.
void tst_QuickCommands::cleanup() {
    ControlHooks::handlers() = ControlHooks::Handlers();
    FormsModule::OpeningCreateCardFrm = false;
}

void tst_QuickCommands::searchOpensTheCardOrTheSearchWindow_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("previewOf");  // the front of the card opened in a preview; "" none
    QTest::addColumn<QString>("searchWord"); // the search window's word; "-" when it is not shown
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("found");
    // A single match opens that card in a preview, not in editing, and the command reports true.
    QTest::newRow("one card") << "apple"
                              << "apple"
                              << "-" << 0 << true;
    // The blanks are trimmed before the lookup, so the preview still names apple.
    QTest::newRow("one card, blanks around") << "  apple "
                                             << "apple"
                                             << "-" << 0 << true;
    QTest::newRow("apostrophe") << "it's"
                                << "it's"
                                << "-" << 0 << true;
    // PEAR matches pear and Pear, so the search window opens with the word as typed and 2 rows,
    // and the result is still true.
    QTest::newRow("two cards, letter case aside") << "PEAR"
                                                  << ""
                                                  << "PEAR" << 2 << true;
    // No match still opens the search window, with the trimmed word and 0 rows, but the command
    // reports false.
    QTest::newRow("no card") << " banana "
                             << ""
                             << "banana" << 0 << false;
    // An empty word opens an empty search window and reports false.
    QTest::newRow("Ctrl+F: empty search") << ""
                                          << ""
                                          << "" << 0 << false;
}

void tst_QuickCommands::searchOpensTheCardOrTheSearchWindow() {
    QFETCH(QString, word);
    QFETCH(QString, previewOf);
    QFETCH(QString, searchWord);
    QFETCH(int, rows);
    QFETCH(bool, found);
    // Built before the hooks so each hook can record whether playback was already paused when its
    // window opened.
    FakePlayer player;
    QStringList seen;
    auto& h = ControlHooks::handlers();
    h.OpenDisplayCardFrm = [&](std::shared_ptr<card> c, bool editing) {
        seen << QStringLiteral("preview %1 %2 editing=%3 playing=%4")
                    .arg(c->CardID)
                    .arg(c->Card_Front_Plain_Text)
                    .arg(editing)
                    .arg(player.playing);
    };
    h.ShowSearchCardInputFrm = [&](const QString& w, const platform::Recordset& r) {
        seen << QStringLiteral("search '%1' %2 playing=%3").arg(w).arg(r.recordCount()).arg(player.playing);
    };
    QCOMPARE(FormsModule::HotKeyCtlF(word), found);
    const QString expected =
        previewOf.isEmpty()
            ? QStringLiteral("search '%1' %2 playing=0").arg(searchWord).arg(rows)
            : QStringLiteral("preview %1 %2 editing=0 playing=0").arg(m_ids.value(previewOf)).arg(previewOf);
    // Exactly one window must open, and playing=0 in its line shows the command paused the player
    // before opening it.
    QCOMPARE(seen, QStringList{expected});
    QVERIFY(player.playing); // played again afterwards
}

void tst_QuickCommands::searchWithoutDatabaseOpensNothing() {
    // With the lists recordset closed nothing opens and the command reports false; reconnecting
    // restores the shared database for later tests, which the last call confirms.
    NewDBFunctionsMod::CloseListsRS();
    int opened = 0;
    ControlHooks::handlers().OpenDisplayCardFrm = [&](std::shared_ptr<card>, bool) { ++opened; };
    ControlHooks::handlers().ShowSearchCardInputFrm = [&](const QString&, const platform::Recordset&) { ++opened; };
    QVERIFY(!FormsModule::HotKeyCtlF(QStringLiteral("apple")));
    QCOMPARE(opened, 0);
    NewDBFunctionsMod::ConnectListsRS();
    QVERIFY(FormsModule::HotKeyCtlF(QStringLiteral("apple")));
}

void tst_QuickCommands::createCardGuardsAgainstASecondRequest() {
    QStringList made;
    auto& h = ControlHooks::handlers();
    // The hook calls OpenCreateCardFrm again from inside the first call; only the first request
    // makes a window, and the guard is free again once the outer call returns.
    h.ShowNewCreateCardFrm = [&](const QString& front, const QString& back, qint32 set) {
        made << QStringLiteral("%1|%2|%3").arg(front, back).arg(set);
        // Events run while the window loads and bring a second request.
        FormsModule::OpenCreateCardFrm(QStringLiteral("second"), QString(), -1);
    };
    FormsModule::OpenCreateCardFrm(QStringLiteral("first"), QStringLiteral("<b>x</b>"), 7);
    QCOMPARE(made, QStringList{"first|<b>x</b>|7"});
    QVERIFY(!FormsModule::OpeningCreateCardFrm);

    // A step that fails leaves the guard free for the next request.
    h.ShowNewCreateCardFrm = [&](const QString&, const QString&, qint32) { throw std::runtime_error("load failed"); };
    // The hook's exception does not leave the call, and OpeningCreateCardFrm must be false
    // afterwards; were it left set, the fourth request would be dropped.
    FormsModule::OpenCreateCardFrm(QStringLiteral("third"), QString(), -1);
    QVERIFY(!FormsModule::OpeningCreateCardFrm);
    h.ShowNewCreateCardFrm = [&](const QString& front, const QString&, qint32) { made << front; };
    FormsModule::OpenCreateCardFrm(QStringLiteral("fourth"), QString(), -1);
    QCOMPARE(made.last(), QStringLiteral("fourth"));

    // A window still loading its pages is still being opened.
    {
        // While this window reports Opening() true a new request is dropped; once the scope ends
        // and it is destroyed, the same request makes a window.
        FakeCreateCardFrm loading(QStringLiteral("fifth"), true);
        FormsModule::OpenCreateCardFrm(QStringLiteral("sixth"), QString(), -1);
        QCOMPARE(made.last(), QStringLiteral("fourth"));
    }
    FormsModule::OpenCreateCardFrm(QStringLiteral("sixth"), QString(), -1);
    QCOMPARE(made.last(), QStringLiteral("sixth"));
}

void tst_QuickCommands::createCardFocusesTheWindowOfTheSameFront() {
    // The window with front word is matched after trimming, so the request activates it instead of
    // making another; the empty-front window shows that a front of blanks does not match one
    // opened with no front.
    FakeCreateCardFrm word(QStringLiteral("word"));
    FakeCreateCardFrm empty{QString()};
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    QStringList made;
    ControlHooks::handlers().ShowNewCreateCardFrm = [&](const QString& front, const QString&, qint32) {
        made << "[" + front + "]";
    };
    FormsModule::OpenCreateCardFrm(QStringLiteral("  word "), QString(), -1);
    QVERIFY(made.isEmpty());
    // Activation can land after the call returns, so the check keeps processing events and
    // retries.
    QTRY_COMPARE(QApplication::activeWindow(), &word);
    // Another front, and a front of blanks (never matched, even by a window opened with no front).
    FormsModule::OpenCreateCardFrm(QStringLiteral("Word"), QString(), -1);
    FormsModule::OpenCreateCardFrm(QStringLiteral("   "), QString(), -1);
    // Matching is case-sensitive, so Word makes a window, and the blanks are passed on untrimmed.
    QCOMPARE(made, (QStringList{"[Word]", "[   ]"}));
}

void tst_QuickCommands::languageToolsLeaveMediaPaused() {
    FakePlayer player;
    QStringList seen;
    ControlHooks::handlers().ShowLanguageToolsFrm = [&](const QString& text) {
        seen << QStringLiteral("%1 playing=%2").arg(text).arg(player.playing);
    };
    FormsModule::OpenLanguageToolsFrm(QStringLiteral("look up"));
    QCOMPARE(seen, QStringList{"look up playing=0"});
    // Unlike the search, opening the language tools pauses the player and leaves it paused.
    QVERIFY(!player.playing);
}

void tst_QuickCommands::installedForTheControls() {
    // After installation the ControlHooks entry points end in the same hooks as the FormsModule
    // commands, so each call below shows up in seen, in order.
    FormsModule::InstallQuickCommands();
    QStringList seen;
    auto& h = ControlHooks::handlers();
    h.OpenDisplayCardFrm = [&](std::shared_ptr<card> c, bool) { seen << c->Card_Front_Plain_Text; };
    h.ShowLanguageToolsFrm = [&](const QString& text) { seen << "tools " + text; };
    h.ShowNewCreateCardFrm = [&](const QString& front, const QString&, qint32) { seen << "create " + front; };
    QVERIFY(ControlHooks::HotKeyCtlF(QStringLiteral("apple")));
    ControlHooks::OpenLanguageToolsFrm(QStringLiteral("pear"));
    ControlHooks::OpenCreateCardFrm(QStringLiteral("plum"), QString(), -1);
    QCOMPARE(seen, (QStringList{"apple", "tools pear", "create plum"}));
}

QTEST_MAIN(tst_QuickCommands)
#include "tst_quickcommands.moc"
