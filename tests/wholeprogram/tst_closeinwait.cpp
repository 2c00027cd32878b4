// The program closed while a window waits for its page: Browse on the overview, a study step and a
// card window's load, each with the program's end (as a logout or a termination signal brings it)
// arriving inside the page wait. The program in this process, offscreen, with its own wiring.

#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreens.h"
#include "controls/ListCMD.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "editor/CreateCardFrm.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/gui/PageWait.h"
#include "shell/IntroFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramWiring.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/wholeprogram/WholeProgramKit.h"
#include "tools/seed_cards/SeedCards.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace wholeprogram;

namespace {

IntroFrm* mainWindow() {
    return qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
}

bool anyWindowShown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

void click(QWidget* button) {
    const QPoint centre = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
}

// Calls end() from inside the first page wait in which when() holds, as a timer of the program would.
class EndInsideWait : public QObject {
public:
    // inWait false: the step may no longer wait for its pages at all; the end then comes in the step.
    EndInsideWait(std::function<bool()> when, std::function<void()> end, bool inWait = true) : m_when(std::move(when)) {
        connect(&m_timer, &QTimer::timeout, this, [this, inWait, end = std::move(end)] {
            if ((inWait && !platform::PageWait::running()) || !m_when())
                return;
            m_timer.stop();
            fired = true;
            end();
        });
        m_timer.start(0);
    }
    bool fired = false;

private:
    std::function<bool()> m_when;
    QTimer m_timer;
};

} // namespace

class tst_CloseInWait : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void endWhileThePageWaits_data();
    void endWhileThePageWaits();

private:
    QTemporaryDir m_home;
    testsupport::ProgramFolderCopy m_program;
    testsupport::LocalHttpServer m_server;
    QString m_dataPath;
    qint32 m_setId = 0;
};

void tst_CloseInWait::initTestCase() {
    QVERIFY(m_home.isValid() && m_program.isValid());
    const QString home = m_home.path();
    useOwnHomeAndProgramFolder(home, m_program);
    if (QTest::currentTestFailed())
        return;
    m_server.setPage("/update-info.txt", updatePage());
    qputenv("MNEMORA_UPDATE_INFO_URL", m_server.url("/update-info.txt").toUtf8());

    // A learner who has started before: language and data folder chosen, the tips seen, one set of cards.
    m_dataPath = home + "/ZorvekData/";
    QVERIFY(QDir().mkpath(m_dataPath));
    platform::SaveSetting("Settings", "UserLang", "Afrikaans");
    platform::SaveSetting("Setting", "DataPath", m_dataPath);
    platform::SaveSetting("Setting", "TakeTourAtStartup", "No");
    platform::SaveSetting("Setting", HelpFrm::DownloadNoticeText, "No");
    platform::SaveSetting("Settings", "CreateDefaultCardsets", "Yes");
    BaseMod::SetDataPath(m_dataPath);
    NewDBFunctionsMod::ConnectListsRS();
    seedcards::Options options;
    options.cardSets = 1;
    options.cards = 60;
    const seedcards::Result seeded = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
    NewDBFunctionsMod::CloseListsRS();
    QVERIFY2(seeded.ok, qPrintable(seeded.error));
    m_setId = seeded.firstCardSetId;

    GraphicsModule::SetEndRoutine([](GraphicsModule::ProgramEnd) {});
    GraphicsModule::WireMnemora();
}

void tst_CloseInWait::cleanup() {
    GraphicsModule::CloseMnemoraDatabases();
    GraphicsModule::SetProgramIsEnding(false);
}

void tst_CloseInWait::cleanupTestCase() {
    GraphicsModule::SetEndRoutine({});
    platform::Paths::SetAppFolder(QString());
    platform::SetSettingsFile(QString());
}

void tst_CloseInWait::endWhileThePageWaits_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("browse") << "browse";
    QTest::newRow("study step") << "study";
    QTest::newRow("card window load") << "card window";
    QTest::newRow("package window") << "package window";
}

void tst_CloseInWait::endWhileThePageWaits() {
    QFETCH(QString, where);
    QVERIFY(GraphicsModule::Main({m_program.path() + "Mnemora"}));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() && mainWindow()->isVisible() && mainWindow()->Started() &&
                                 !mainWindow()->Busy() && mainWindow()->DecksList->ListCount() == 1,
                             90000);
    // The set opened as the learner opens it: its row double-clicked.
    IntroFrm* w = mainWindow();
    w->DecksList->GotoValue(m_setId);
    for (ListCMD* row : w->DecksList->findChildren<ListCMD*>()) {
        if (row->isVisible() && !row->Caption().isEmpty()) {
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
            QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(8, 8));
            break;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->Mode == 1 && !mainWindow()->Busy(), 90000);

    const auto endProgram = [] { GraphicsModule::CloseProgramWindows(); };
    std::unique_ptr<EndInsideWait> ender;
    if (where == "browse") {
        // The browser's page may have loaded already in the idle time after the list.
        ender =
            std::make_unique<EndInsideWait>([] { return mainWindow() && mainWindow()->Mode == 4; }, endProgram, false);
        click(w->BrowseCardSetCMD);
    } else if (where == "study") {
        // The first card comes, then the end arrives while the next one is shown.
        ender =
            std::make_unique<EndInsideWait>([] { return mainWindow() && mainWindow()->Mode == 5; }, endProgram, false);
        click(w->NormalStudyCMD->isVisible() ? w->NormalStudyCMD : w->ContinueStudyCMD);
    } else if (where == "package window") {
        // The package window refuses to close while it works: the session's end comes while its modal
        // loop runs over the main window.
        ender = std::make_unique<EndInsideWait>(
            [] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->inherits("ImportExportFrm") && window->isVisible())
                        return true;
                }
                return false;
            },
            endProgram, false);
        ControlHooks::OpenImportExportFrm(QString(), 3);
    } else {
        click(w->BrowseCardSetCMD);
        QTRY_VERIFY_WITH_TIMEOUT(
            mainWindow()->Mode == 4 && mainWindow()->CardSetBrowserCtl1()->screenWidget()->isVisible(), 90000);
        // The card window goes first, then the program, while its pages may still load (without a
        // wait). The window made ahead for the next opening counts once the opening took it (its tag).
        ender = std::make_unique<EndInsideWait>(
            [] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (qobject_cast<CreateCardFrm*>(window) && window->objectName() == "CreateCardFrm")
                        return true;
                }
                return false;
            },
            [endProgram] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (qobject_cast<CreateCardFrm*>(window))
                        window->close();
                }
                endProgram();
            },
            false);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : mainWindow(), Qt::Key_G,
                        Qt::ControlModifier);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ender->fired, 90000);
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow() && !anyWindowShown(), 90000);

    GraphicsModule::CloseMnemoraDatabases();
    platform::Database db;
    QVERIFY(db.openDatabase(m_dataPath + "ConfigDB.db", GraphicsModule::CardDatabasePassPhrase()));
    QCOMPARE(scalar(db, "PRAGMA integrity_check"), QString("ok"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM Table1"), QString("60"));
    db.close();
}

int main(int argc, char** argv) {
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_CloseInWait test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_closeinwait.moc"
