// The language tools window: lookups against fixture pages on 127.0.0.1 (a translation page that
// builds its result with its own script from the address's fragment, a dictionary page and an MP3 the
// test makes with ffmpeg), the hand-over to the create-card window and the card search through their
// hooks, the two caches, failures, cancelling and the keys.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/cmd.h"
#include "langtools/LanguageToolsFrm.h"
#include "langtools/netgrab/NetGrab.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "store/MediaMarkup.h"
#include "store/SessionMedia.h"
#include "tests/controls/NoticeTestKit.h"
#include "tests/store/CardStoreFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using testsupport::LocalHttpServer;

namespace {

struct HandedCard {
    QString front;
    QString back;
    qint32 cardSetId = 0;
};

// The translation page builds its answer with its own script, from the fragment only it can read.
const QByteArray TranslationPage = R"(<!DOCTYPE html><html><body><div id=host></div><script>
setTimeout(function () {
    var d = document.createElement('div');
    d.className = 'tlid-translation translation';
    d.textContent = 'T:' + location.hash.substring(1);
    document.getElementById('host').appendChild(d);
}, 150);
</script></body></html>)";

const QByteArray EmptyTranslationPage = "<!DOCTYPE html><html><body><p>Nothing to say</p></body></html>";

const QByteArray DictionaryPage = R"(<!DOCTYPE html><html><body>
<span class="speaker"><audio src="/audio/word.mp3"></audio></span>
<section class="gramb"><span class="pos">noun</span><span class="ind">a &lt; b def</span>
<span class="exg">an example</span></section></body></html>)";

const QString Definitions = QStringLiteral("<br> <u><b>NOUN</b></u>: <br><br><span style=\"color:rgb(255, 0, 0)\">"
                                           "a &lt; b def</span><br><span style=\"color:rgb(0, 0, 255)\">an example"
                                           "</span>");

QByteArray MakeTone() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=440:duration=0.4", "-c:a", "libmp3lame", file});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    return testsupport::readFile(file);
}

QString MarkerFile(const QString& back) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("alt = \"M, (i_[^\"]+\\.mp3)\"")).match(back);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

class tst_LanguageTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void englishLookupHandsOverTheComposedBackAndCachesIt();
    void twoWordsKeepTheirPronunciation();
    void reverseLookupGivesTheTranslation();
    void searchTextStaysText();
    void failures_data();
    void failures();
    void failedDownloadIsNeverReused();
    void cancelEndsTheLookup_data();
    void cancelEndsTheLookup();
    void keysSwitchAndOpenCard();

private:
    LanguageToolsFrm* open(const QString& text = QString());
    // Searches for text in a fresh window; true once the lookup has ended (the window hidden).
    bool lookUp(const QString& text, qint16 direction = 0, int limitMs = 30000);
    void pointAt(const QByteArray& translationPath, const QString& dictionaryHost = QString());

    std::unique_ptr<testsupport::CardDatabaseStore> m_store;
    LocalHttpServer m_server;
    QByteArray m_tone;
    QList<HandedCard> m_cards;
    QStringList m_searched;
    QPointer<LanguageToolsFrm> m_window;
};

void tst_LanguageTools::initTestCase() {
    m_tone = MakeTone();
    QVERIFY(m_tone.size() > 1000);
    // The fragment stays in the browser; the server sees the path and the query.
    m_server.setHtml("/translate?hl=es&tab=wT", TranslationPage);
    m_server.setHtml("/empty?hl=es&tab=wT", EmptyTranslationPage);
    m_server.setPage("/audio/word.mp3", m_tone);
    GraphicsModule::TranslationLangCode = QStringLiteral("es");
    GraphicsModule::NativeLangName = QStringLiteral("Español");
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
        m_cards.append({front, back, set});
    };
    hooks.HotKeyCtlF = [this](const QString& word) {
        m_searched.append(word);
        return true;
    };
}

void tst_LanguageTools::init() {
    m_store = std::make_unique<testsupport::CardDatabaseStore>();
    m_cards.clear();
    m_searched.clear();
    m_server.requestedPaths.clear();
    FormsModule::LangToolsResultsCache.RemoveAll();
    FormsModule::LangToolsReverseResultsCache.RemoveAll();
    m_server.setHtml("/en/definition/word", DictionaryPage);
    pointAt("/translate");
}

void tst_LanguageTools::cleanup() {
    delete m_window;
    QVERIFY(!FormsModule::LangToolsBusy);
    m_store.reset();
}

void tst_LanguageTools::pointAt(const QByteArray& translationPath, const QString& dictionaryHost) {
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("LangToolsTranslationRoot"),
                          m_server.url(translationPath));
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("LangToolsDictionaryHost"),
                          dictionaryHost.isEmpty() ? m_server.url("") : dictionaryHost);
}

LanguageToolsFrm* tst_LanguageTools::open(const QString& text) {
    delete m_window;
    m_window = new LanguageToolsFrm;
    m_window->Form_Load();
    m_window->searchDBtxt->setText(text);
    m_window->show();
    // Notices show over the active window only.
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("the language tools window did not become active");
    return m_window;
}

bool tst_LanguageTools::lookUp(const QString& text, qint16 direction, int limitMs) {
    open(text);
    m_window->NavigationLimitMs = limitMs;
    if (direction != m_window->Direction())
        m_window->SwitchLangsCMD_Click();
    m_window->SearchCMD_Click();
    return QTest::qWaitFor([&] { return !m_window->isVisible() || !m_window->inProcessing; }, 60000);
}

void tst_LanguageTools::englishLookupHandsOverTheComposedBackAndCachesIt() {
    QVERIFY(lookUp(QStringLiteral(" word ")));
    QCOMPARE(m_cards.size(), 1);
    const HandedCard card = m_cards.takeFirst();
    QCOMPARE(card.front, QStringLiteral("word"));
    QCOMPARE(card.cardSetId, -1);
    const QString file = MarkerFile(card.back);
    QVERIFY2(!file.isEmpty(), qPrintable(card.back));
    QCOMPARE(card.back, QStringLiteral("T:en/es/word<br><br>") + FileHandlingMod::MediaIconImgTag(file, 2) +
                            QStringLiteral("<br><br>") + Definitions);
    QCOMPARE(testsupport::readFile(BaseMod::MediaFolder + file), m_tone);
    QVERIFY(NewMediaFiles.Exists(file));
    QVERIFY(m_server.requestedPaths.contains("/translate?hl=es&tab=wT"));
    QVERIFY(m_server.requestedPaths.contains("/en/definition/word"));
    // The recording is fetched once: by the download, not again by the hidden page.
    QCOMPARE(m_server.requestedPaths.count("/audio/word.mp3"), 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(FormsModule::LangToolsResultsCache.Item(QStringLiteral("word")).toString(),
             QStringLiteral("False,") + card.back);

    // The same text again: at once from the cache, without a page.
    const qsizetype asked = m_server.requestedPaths.size();
    open(QStringLiteral("word"));
    m_window->SearchCMD_Click();
    QCOMPARE(m_cards.size(), 1);
    QCOMPARE(m_cards.takeFirst().back, card.back);
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->IE());
    QCOMPARE(m_server.requestedPaths.size(), asked);

    // Another letter case is another text, though it reads the same dictionary page.
    QVERIFY(lookUp(QStringLiteral("Word")));
    QCOMPARE(m_cards.size(), 1);
    QVERIFY(m_cards.first().back.startsWith(QLatin1String("T:en/es/Word<br><br><img")));
    QCOMPARE(m_server.requestedPaths.count("/en/definition/word"), 2);
}

void tst_LanguageTools::twoWordsKeepTheirPronunciation() {
    // The page names its recording with an escaped blank, as addresses of two words do.
    m_server.setHtml("/en/definition/good+morning",
                     QByteArray(DictionaryPage).replace("/audio/word.mp3", "/audio/good%20morning.mp3"));
    m_server.setPage("/audio/good%20morning.mp3", m_tone);
    QVERIFY(lookUp(QStringLiteral("good morning")));
    QCOMPARE(m_cards.size(), 1);
    const QString back = m_cards.first().back;
    const QString file = MarkerFile(back);
    QVERIFY2(!file.isEmpty(), qPrintable(back));
    QCOMPARE(testsupport::readFile(BaseMod::MediaFolder + file), m_tone);
    QCOMPARE(m_server.requestedPaths.count("/audio/good%20morning.mp3"), 1);
}

void tst_LanguageTools::reverseLookupGivesTheTranslation() {
    QVERIFY(lookUp(QStringLiteral("palabra"), 2));
    QCOMPARE(m_cards.size(), 1);
    QCOMPARE(m_cards.first().back, QStringLiteral("T:es/en/palabra"));
    QVERIFY(!m_server.requestedPaths.contains("/en/definition/palabra"));
    QCOMPARE(FormsModule::LangToolsReverseResultsCache.Item(QStringLiteral("palabra")).toString(),
             QStringLiteral("False,T:es/en/palabra"));
    QVERIFY(FormsModule::LangToolsResultsCache.Count() == 0);
}

void tst_LanguageTools::searchTextStaysText() {
    // Neither page's address changes its shape for what the text holds.
    const QString text = QStringLiteral("A b#c?d/e+f%g\\h");
    QVERIFY(lookUp(text));
    QCOMPARE(m_cards.size(), 1);
    QCOMPARE(m_cards.first().back, QStringLiteral("T:en/es/A+b%23c%3Fd%2Fe%2Bf%25g%5Ch"));
    QVERIFY2(m_server.requestedPaths.contains("/en/definition/a+b%23c%3Fd%2Fe%2Bf%25g%5Ch"),
             m_server.requestedPaths.join(' ').constData());
    QCOMPARE(LanguageToolsFrm::AddressText(QStringLiteral("a\tb\x7f")), QStringLiteral("a%09b%7F"));
}

void tst_LanguageTools::failures_data() {
    QTest::addColumn<QByteArray>("translation");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<qint16>("direction");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("notice");

    QTest::newRow("dictionary page missing") << QByteArray("/translate") << false << qint16(0) << "T:en/es/missing"
                                             << "";
    QTest::newRow("server down") << QByteArray("/translate") << true << qint16(0) << ""
                                 << "Sorry, no results are found this require internet connection.";
    QTest::newRow("translation page missing") << QByteArray("/nowhere") << false << qint16(2) << ""
                                              << "Sorry, no results are found this require internet connection.";
    QTest::newRow("page without results") << QByteArray("/empty") << false << qint16(2) << ""
                                          << "Sorry, no results are found.";
    QTest::newRow("translation page never comes") << QByteArray("/slow") << false << qint16(0) << ""
                                                  << "Sorry, no results are found this require internet connection.";
    QTest::newRow("dictionary page never comes") << QByteArray("/translate") << false << qint16(0) << "T:en/es/slow"
                                                 << "";
}

void tst_LanguageTools::failures() {
    QFETCH(QByteArray, translation);
    QFETCH(bool, serverDown);
    QFETCH(qint16, direction);
    QFETCH(QString, back);
    QFETCH(QString, notice);
    LocalHttpServer down;
    down.keepPort();
    down.close();
    if (serverDown)
        platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("LangToolsTranslationRoot"),
                              down.url("/translate"));
    else
        pointAt(translation);

    LocalHttpServer::Answer never;
    never.never = true;
    m_server.setAnswer("/slow?hl=es&tab=wT", never);
    m_server.setAnswer("/en/definition/slow", never);
    // A page that never comes counts as failed after a while (shortened here, but not below what the page
    // that does come needs on a loaded machine: eight seconds were too few for it in a sanitized run).
    const bool slow = back.contains(QLatin1String("slow")) || translation == "/slow";
    QVERIFY(lookUp(slow ? QStringLiteral("slow") : QStringLiteral("missing"), direction, slow ? 25000 : 30000));
    if (back.isEmpty()) {
        QVERIFY(m_cards.isEmpty());
        QVERIFY(m_window->isVisible());
        QCOMPARE(TakeNotice(m_window).text, notice);
        QVERIFY(m_window->SearchCmd->isVisible());
        QVERIFY(!m_window->CancelLoadingCmd->isVisible());
    } else {
        QCOMPARE(m_cards.size(), 1);
        QCOMPARE(m_cards.first().back, back);
        // Without a recording and definitions, the answer is not kept.
        QCOMPARE(FormsModule::LangToolsResultsCache.Count(), 0);
    }
}

void tst_LanguageTools::failedDownloadIsNeverReused() {
    m_server.setHtml("/en/definition/word", QByteArray(DictionaryPage).replace("/audio/word.mp3", "/audio/gone.mp3"));
    QVERIFY(lookUp(QStringLiteral("word")));
    QCOMPARE(m_cards.size(), 1);
    const QString back = QStringLiteral("T:en/es/word<br><br>") + Definitions;
    QCOMPARE(m_cards.takeFirst().back, back);
    QCOMPARE(FormsModule::LangToolsResultsCache.Item(QStringLiteral("word")).toString(), "True," + back);
    QVERIFY(m_server.requestedPaths.contains("/audio/gone.mp3"));

    // A recording that cannot be written is treated the same: no marker.
    QVERIFY(QFile::setPermissions(BaseMod::MediaFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    m_server.setHtml("/en/definition/word", DictionaryPage);
    const qsizetype asked = m_server.requestedPaths.size();
    QVERIFY(lookUp(QStringLiteral("word")));
    QFile::setPermissions(BaseMod::MediaFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(m_server.requestedPaths.size() > asked); // not from the cache
    QCOMPARE(m_cards.size(), 1);
    if (::geteuid() != 0) // root writes anyway
        QCOMPARE(m_cards.first().back, back);
}

void tst_LanguageTools::cancelEndsTheLookup_data() {
    QTest::addColumn<QString>("step"); // the step of the lookup that the cancel comes in
    QTest::addColumn<int>("how");      // 0 the button, 1 Escape in the box, 2 closing the window
    QTest::newRow("retries, button") << "retries" << 0;
    QTest::newRow("retries, Escape") << "retries" << 1;
    QTest::newRow("dictionary page, button") << "dictionary" << 0;
    QTest::newRow("dictionary page, close") << "dictionary" << 2;
    QTest::newRow("download, button") << "download" << 0;
    QTest::newRow("download, Escape") << "download" << 1;
    QTest::newRow("download, close") << "download" << 2;
}

void tst_LanguageTools::cancelEndsTheLookup() {
    QFETCH(QString, step);
    QFETCH(int, how);
    LocalHttpServer::Answer hold;
    hold.never = true;
    m_server.setAnswer("/audio/word.mp3", hold);
    if (step == QLatin1String("retries"))
        pointAt("/empty");
    QString notice;
    open(QStringLiteral("word"));
    // The cancel comes from the event loop of the step that waits (a retry, the dictionary page's
    // navigation, the download), as the learner's click would.
    bool cancelled = false;
    QElapsedTimer sinceLoaded;
    QPointer<platform::Browser> translationPage;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (cancelled || !m_window)
            return;
        if (step == QLatin1String("download")) {
            // Once the server holds the recording's request: one sent just before the cancel may
            // otherwise reach it only after the cancel.
            if (!m_window->NetGrab1->Busy() || !m_server.requestedPaths.contains("/audio/word.mp3"))
                return;
        } else if (step == QLatin1String("dictionary")) {
            // The first pass of events after the dictionary page's browser took the translation page's place.
            if (!translationPage)
                translationPage = m_window->IE();
            if (!translationPage || !m_window->IE() || m_window->IE() == translationPage)
                return;
        } else {
            if (!m_window->IE() || !m_window->IE()->navigationDone())
                return;
            if (!sinceLoaded.isValid())
                sinceLoaded.start();
            if (sinceLoaded.elapsed() < 400) // into the retries
                return;
        }
        cancelled = true;
        QVERIFY(m_window->CancelLoadingCmd->isVisible() && !m_window->SearchCmd->isVisible());
        if (how == 0)
            m_window->CancelLoadingCmd_Click();
        else if (how == 1)
            QTest::keyClick(m_window->searchDBtxt->input(), Qt::Key_Escape);
        else
            m_window->close();
        if (how != 2)
            notice = TakeNotice(m_window).text;
    });
    poll.start(step == QLatin1String("dictionary") ? 0 : 20);
    m_window->SearchCMD_Click();
    QVERIFY(FormsModule::LangToolsBusy);
    QTRY_VERIFY_WITH_TIMEOUT(cancelled, 30000);
    poll.stop();
    QTRY_VERIFY(!FormsModule::LangToolsBusy);
    if (how != 2) {
        QCOMPARE(notice, QStringLiteral("Canceled"));
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->SearchCmd->isVisible());
    }
    // No step of the lookup is left to come.
    QVERIFY(!m_window->ExtractGoogleTimer.isActive());
    QVERIFY(!m_window->ExtractOxfordTimer.isActive());
    QTest::qWait(2500);
    QVERIFY(m_cards.isEmpty());
    QVERIFY(!FormsModule::LangToolsBusy);
    // Nothing was asked for after the cancel: each page and the recording at most once, and nothing of
    // a later step.
    QList<QByteArray> allowed{"/translate?hl=es&tab=wT", "/en/definition/word", "/audio/word.mp3"};
    if (step == QLatin1String("retries"))
        allowed = {"/empty?hl=es&tab=wT"};
    else if (step == QLatin1String("dictionary"))
        allowed.removeLast();
    const QByteArray asked = m_server.requestedPaths.join(' ');
    for (const QByteArray& path : std::as_const(m_server.requestedPaths))
        QVERIFY2(allowed.contains(path) && m_server.requestedPaths.count(path) == 1, asked.constData());
    m_server.setPage("/audio/word.mp3", m_tone);
}

void tst_LanguageTools::keysSwitchAndOpenCard() {
    // The switch flips the direction and its picture's side.
    open();
    QCOMPARE(m_window->Direction(), 0);
    m_window->SwitchLangsCMD_Click();
    QCOMPARE(m_window->Direction(), 2);
    m_window->SwitchLangsCMD_Click();
    QCOMPARE(m_window->Direction(), 0);
    QCOMPARE(m_window->NativeLangLBL->Caption(), QStringLiteral("Español"));

    // A blank text starts nothing.
    m_window->searchDBtxt->setText(QStringLiteral("   "));
    m_window->SearchCMD_Click();
    QVERIFY(!FormsModule::LangToolsBusy && !m_window->IE());

    // A text that is a card's front offers Open Card during the lookup; Enter meanwhile does nothing.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    platform::Command insert = NewDBFunctionsMod::CardDb().createCommand(
        QStringLiteral("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, SuspendedCard, others, Addition_Date, "
                       "xAttemptNumber) VALUES (1,'word',0,'','202401011200',0)"));
    QVERIFY(insert.execute());
    pointAt("/empty");
    m_window->searchDBtxt->setText(QStringLiteral("word"));
    m_window->searchDBtxt->SetFocus2();
    QTest::keyClick(m_window->searchDBtxt->input(), Qt::Key_Return);
    QTRY_VERIFY(FormsModule::LangToolsBusy);
    QVERIFY(m_window->OpenCardCMD->isVisible());
    QVERIFY(!m_window->SwitchLangsCMD->Enabled());
    platform::Browser* page = m_window->IE();
    QTest::keyClick(m_window->searchDBtxt->input(), Qt::Key_Return);
    QCOMPARE(m_window->IE(), page);
    m_window->OpenCardCMD_Click();
    QCOMPARE(m_searched, QStringList{QStringLiteral("word")});
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_cards.isEmpty());

    // Typing hides Open Card again; Escape while idle closes the window.
    open(QStringLiteral("word"));
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_window->OpenCardCMD->show();
    m_window->searchDBtxt->SetFocus2();
    QTest::keyClick(m_window->searchDBtxt->input(), Qt::Key_S);
    QTRY_VERIFY(!m_window->OpenCardCMD->isVisible());
    QTest::keyClick(m_window->searchDBtxt->input(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(tst_LanguageTools)
#include "tst_languagetools.moc"
