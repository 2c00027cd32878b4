/*
 * Drives ImportExportFrm offscreen through the same entry points the main window uses. The import,
 * export and media-check work is replaced by lambdas placed in ImportExportFrm::runs(), so each
 * test acts on the open window from inside its own run. init builds a fresh main widget, makes it
 * FormsModule::MainWindow, and fakes the main window's mode and its card-set list hook; cleanup
 * undoes each of these so nothing leaks into the next test. Tests capture window state inside the
 * run, because the window is unloaded once the run returns.
 */
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/MainWindowModeSource.h"
#include "controls/MyProgressBar.h"
#include "controls/cmd.h"
#include "packages/ImportExportFrm.h"
#include "packages/PackageHooks.h"
#include "packages/PackageNotices.h"
#include "platform/ArchiveRun.h"
#include "platform/Paths.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "tests/packages/ZipWriter.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using platform::Twips::ToPixelsX;

// The package window offscreen, opened as the main window opens it, with runs of the test's own.
class tst_ImportExportFrm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsItsRunAfterShowingAndUnloadsAfterIt();
    void escapeDuringAnImportCancels();
    void closeBoxDuringAnExportCancels();
    void escapeThatWentDownElsewhereDoesNothing();
    void opensOverTheCardSetList_data();
    void opensOverTheCardSetList();
    void mediaCheckWritesIntoTheWindow();
    void waitingAnimationCountsDots();
    void rightToLeftMovesOnlyTheWaitingLine();
    void noticesGoToTheMainWindowsLabel_data();
    void noticesGoToTheMainWindowsLabel();
    void runLineShowsThePackagesName_data();
    void runLineShowsThePackagesName();

private:
    // Waits inside a run until the window is cancelled or the time is up; true when cancelled.
    static bool waitForCancel(ImportExportFrm& window, int ms = 20000) {
        return QTest::qWaitFor([&] { return window.CancelProcess; }, ms);
    }

    // Owned by the test: created in init, deleted in cleanup.
    QWidget* m_main = nullptr;
    // Handed back by the mode source on every query; 0 is the card-set list, the mode
    // ShowCardSetList returns to.
    qint32 m_mainMode = 0;
    // Ordered log of hook and run calls, compared as a whole list so that order counts.
    QStringList m_calls;
};

void tst_ImportExportFrm::init() {
    m_main = new QWidget;
    m_main->resize(800, 600);
    m_main->show();
    FormsModule::MainWindow = m_main;
    m_mainMode = 0;
    m_calls.clear();
    // The lambda reads m_mainMode at each call, so a test can change the mode after init.
    MainWindowModeSource::install([this] { return m_mainMode; });
    // Records the switch and sets the mode to 0, as switching to the list would.
    PackageHooks::handlers().ShowCardSetList = [this] {
        m_calls << QStringLiteral("list");
        m_mainMode = 0;
    };
    // Clears every run so that no lambda from an earlier test fires.
    ImportExportFrm::runs() = {};
}

void tst_ImportExportFrm::cleanup() {
    // HelpFrm::instance is shared, so a balloon left by a notice test is hidden here.
    HelpFrm::instance()->cancelshow();
    ImportExportFrm::runs() = {};
    PackageHooks::handlers() = {};
    MainWindowModeSource::install({});
    // Windows read RightToLeft when they are built, so a value left set would mirror every later
    // window.
    BaseMod::RightToLeft = false;
    delete m_main;
}

void tst_ImportExportFrm::startsItsRunAfterShowingAndUnloadsAfterIt() {
    // Installs the package handlers so that the ControlHooks call below reaches the window.
    PackageHooks::Install();
    ImportExportFrm::runs().ExportSub = [this](ImportExportFrm& window) {
        // "export:2:1" means ExportMode (2) with the window already visible, so the run started
        // only after showing.
        m_calls << QStringLiteral("export:%1:%2").arg(window.Mode).arg(window.isVisible());
        QCOMPARE(window.objectName(), QStringLiteral("ImportExportFrm"));
        QVERIFY(FormsModule::IsFormLoaded(QStringLiteral("ImportExportFrm")));
        QVERIFY(window.isModal());
        QCOMPARE(window.parentWidget(), m_main);
        QCOMPARE(window.StatusLBL[0]->text(), QString());
        QCOMPARE(window.WaitText(), QStringLiteral("Please wait, this may takes a few minutes"));
        QVERIFY(!window.CancelProcess);
    };
    ControlHooks::OpenImportExportFrm(QString(), ImportExportFrm::ExportMode);
    QCOMPARE(m_calls, QStringList{QStringLiteral("export:2:1")});
    // The window unloads once its run returns.
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("ImportExportFrm")));
    ControlHooks::handlers().OpenImportExportFrm = nullptr;

    // Another mode runs nothing and goes as well.
    MathModule::OpenImportExportFrm(QString(), 7);
    QCOMPARE(m_calls.size(), 1);
}

void tst_ImportExportFrm::escapeDuringAnImportCancels() {
    bool sawCancel = false;
    ImportExportFrm::runs().ImportSub = [&](ImportExportFrm& window) {
        QCOMPARE(window.FilePath2Import, QStringLiteral("/some/set.Mnemora"));
        // The press alone must not cancel; cancelling happens at the release.
        QTest::keyPress(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible()); // acts at the release
        QTest::keyRelease(&window, Qt::Key_Escape);
        sawCancel = waitForCancel(window);
        // Cancelling only sets CancelProcess; the window stays until the run returns and then
        // unloads.
        QVERIFY(window.isVisible()); // closes only when the run returns
        QVERIFY(!window.archiveRun().isRunning());
    };
    MathModule::OpenImportExportFrm(QStringLiteral("/some/set.Mnemora"), ImportExportFrm::ImportMode);
    QVERIFY(sawCancel);
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("ImportExportFrm")));
}

void tst_ImportExportFrm::closeBoxDuringAnExportCancels() {
    bool sawCancel = false;
    bool stayedOpen = false;
    ImportExportFrm::runs().ExportSub = [&](ImportExportFrm& window) {
        // A close during a run sets CancelProcess instead of closing, which stayedOpen records.
        window.close();
        sawCancel = waitForCancel(window);
        stayedOpen = window.isVisible();
    };
    MathModule::OpenImportExportFrm(QString(), ImportExportFrm::ExportMode);
    QVERIFY(sawCancel);
    QVERIFY(stayedOpen);
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("ImportExportFrm")));
}

void tst_ImportExportFrm::escapeThatWentDownElsewhereDoesNothing() {
    bool cancelled = true;
    ImportExportFrm::runs().ImportSub = [&](ImportExportFrm& window) {
        // A release with no press in this window, and a shifted Escape, must both be ignored; the
        // short 500 ms wait keeps the negative case fast.
        QTest::keyRelease(&window, Qt::Key_Escape); // its key-down was in another window
        QTest::keyPress(&window, Qt::Key_Escape, Qt::ShiftModifier);
        QTest::keyRelease(&window, Qt::Key_Escape, Qt::ShiftModifier);
        cancelled = waitForCancel(window, 500);
    };
    MathModule::OpenImportExportFrm(QStringLiteral("/some/set.Mnemora"), ImportExportFrm::ImportMode);
    QVERIFY(!cancelled);
}

void tst_ImportExportFrm::opensOverTheCardSetList_data() {
    QTest::addColumn<int>("mainMode");
    QTest::addColumn<bool>("switched");
    // Modes 3 and 1 must switch to the card-set list before the run; mode 0 must not switch.
    QTest::newRow("statistics") << 3 << true;
    QTest::newRow("overview") << 1 << true;
    QTest::newRow("card-set list") << 0 << false;
}

void tst_ImportExportFrm::opensOverTheCardSetList() {
    QFETCH(int, mainMode);
    QFETCH(bool, switched);
    m_mainMode = mainMode;
    ImportExportFrm::runs().ImportSub = [this](ImportExportFrm&) { m_calls << QStringLiteral("run"); };
    MathModule::OpenImportExportFrm(QStringLiteral("/x.Mnemora"), ImportExportFrm::ImportMode);
    // "list" coming before "run" shows that the switch precedes the run.
    const QStringList expected = switched ? QStringList{"list", "run"} : QStringList{"run"};
    QCOMPARE(m_calls, expected);
    QCOMPARE(m_mainMode, 0);
}

void tst_ImportExportFrm::mediaCheckWritesIntoTheWindow() {
    // The real check over a media folder it cannot use: it writes its lines, then fails before deleting.
    testsupport::TempDataFolder data;
    const QString mediaFolder = BaseMod::MediaFolder;
    // Points the media folder at a path that does not exist, so the real check fails before
    // deleting anything; restored right after the window closes.
    BaseMod::MediaFolder = data.root() + QStringLiteral("missing/");
    bool line2Hidden = false;
    QString line0;
    double bar = -1;
    ImportExportFrm::runs().CheckMedia = [&](ImportExportFrm& window) {
        // The real check, with the window acting as its MediaCheckWindow.
        const auto result = ImportExportCheckMediaMod::CheckDeletedMediaFilesSub(window);
        QCOMPARE(result.outcome, ImportExportCheckMediaMod::MediaCheckResult::Failed);
        line2Hidden = window.StatusLBL[2]->isHidden();
        line0 = window.StatusLBL[0]->text();
        // A value set through setProgressValue must read back unchanged from the bar, e.g. 40 as
        // 40.0.
        window.setProgressValue(40);
        bar = window.ProgressBar1->Value();
    };
    MathModule::OpenImportExportFrm(QString(), ImportExportFrm::MediaCheckMode);
    BaseMod::MediaFolder = mediaFolder;
    QVERIFY(line2Hidden);
    QCOMPARE(line0, QStringLiteral("Check Database Media Files"));
    QCOMPARE(bar, 40.0);
}

void tst_ImportExportFrm::waitingAnimationCountsDots() {
    ImportExportFrm window(m_main);
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        // Calls the timer handler directly, with no timer: each tick adds a dot after WaitText, up
        // to three, then starts again at one.
        window.ImportWaitingTimer_Timer();
        // mid cuts WaitText off, leaving only the dots.
        shown << window.StatusLBL[0]->text().mid(window.WaitText().size());
    }
    QCOMPARE(shown, (QStringList{".", "..", "...", ".", ".."}));
}

void tst_ImportExportFrm::rightToLeftMovesOnlyTheWaitingLine() {
    // Built before the flag is set, so this window stays left to right.
    ImportExportFrm leftToRight(m_main);
    BaseMod::RightToLeft = true;
    ImportExportFrm rightToLeft(m_main);
    QCOMPARE(leftToRight.StatusLBL[0]->x(), ToPixelsX(120));
    // Mirrored position: the same 120 twips inset, measured from the right edge instead of the
    // left.
    QCOMPARE(rightToLeft.StatusLBL[0]->x(), rightToLeft.width() - ToPixelsX(120) - rightToLeft.StatusLBL[0]->width());
    QVERIFY(rightToLeft.StatusLBL[0]->alignment() & Qt::AlignRight);
    QCOMPARE(rightToLeft.StatusLBL[0]->layoutDirection(), Qt::RightToLeft);
    for (int line : {1, 2}) {
        QCOMPARE(rightToLeft.StatusLBL[line]->geometry(), leftToRight.StatusLBL[line]->geometry());
        QCOMPARE(rightToLeft.StatusLBL[line]->layoutDirection(), Qt::LeftToRight);
    }
    QCOMPARE(rightToLeft.ProgressBar1->geometry(), leftToRight.ProgressBar1->geometry());
    QCOMPARE(rightToLeft.CancelCmd->geometry(), leftToRight.CancelCmd->geometry());
}

void tst_ImportExportFrm::noticesGoToTheMainWindowsLabel_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("imported") << 0 << PackageNotices::ImportedText() << 4000;
    QTest::newRow("cannot import") << 1 << PackageNotices::CannotImportText() << 5000;
    QTest::newRow("failed") << 2 << PackageNotices::ProcessFailedText() << 2000;
}

void tst_ImportExportFrm::noticesGoToTheMainWindowsLabel() {
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(int, timeoutMs);
    // A child named notificationLBL on the main window is the control each notice balloon anchors
    // to.
    auto* label = new QLabel(m_main);
    label->setObjectName(QStringLiteral("notificationLBL"));
    label->show();
    if (which == 0)
        PackageNotices::ShowImported();
    else if (which == 1)
        PackageNotices::ShowCannotImport();
    else
        PackageNotices::ShowProcessFailed();
    HelpFrm* tip = HelpFrm::instance();
    // The balloon may show later, so QTRY polls for it.
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->tipText(), text);
    QCOMPARE(tip->m_ctlHWND.data(), label);
    QCOMPARE(tip->ParentHWND.data(), m_main);
    // Each notice has its own timeout: 4000, 5000 or 2000 ms, per the data rows.
    QCOMPARE(tip->TimeOutTimer.interval(), timeoutMs);
}

void tst_ImportExportFrm::runLineShowsThePackagesName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a short name") << "words.mnemora";
    // 120 characters plus the extension, wider than the window.
    QTest::newRow("a name longer than the window") << QString(120, 'w') + ".mnemora";
}

void tst_ImportExportFrm::runLineShowsThePackagesName() {
    // The real import of a package cut short, as a broken download leaves it: the window names the
    // package while it works, and the notice says why it was refused.
    QFETCH(QString, name);
    // Runs the real import: the archive tool is linked into a temporary program folder, and the
    // scope guard resets the data path and program folder even when a check returns early.
    testsupport::TempSettings settings;
    QTemporaryDir program; // with the archive tool only
    QVERIFY(QFile::link(QStringLiteral("/usr/bin/7zz"), program.path() + QStringLiteral("/Mnemora_7z")));
    platform::Paths::SetAppFolder(program.path() + QLatin1Char('/'));
    testsupport::TempDataFolder data;
    BaseMod::SetDataPath(data.dataPath());
    const auto restore = qScopeGuard([] {
        BaseMod::SetDataPath(QString());
        platform::Paths::SetAppFolder(QString());
    });
    const QString package = data.root() + "/" + name;
    // A fixed seed and the same arithmetic step build identical pseudo-random bytes on every run.
    QByteArray noise(100000, Qt::Uninitialized);
    quint32 state = 7;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    const QByteArray whole = testsupport::zipOf({{"Import.db.Quillet", noise}});
    // Writing only the first half leaves the archive cut short, as a broken download would.
    QVERIFY(testsupport::writeFile(package, whole.left(whole.size() / 2)));
    auto* notices = new QLabel(m_main);
    notices->setObjectName(QStringLiteral("notificationLBL"));
    notices->show();

    QString text, tip;
    QRect line, minimize;
    int needed = 0;
    ImportExportFrm::runs().ImportSub = [&](ImportExportFrm& window) {
        // The real ImportSub, run inside the window so that its status line can be read
        // afterwards.
        window.ImportSub();
        QLabel* label = window.StatusLBL[2];
        text = label->text();
        tip = label->toolTip();
        line = label->geometry();
        minimize = window.MinimizeCmd->geometry();
        // Pixel width the label's font needs for the text as shown.
        needed = label->fontMetrics().horizontalAdvance(text);
    };
    MathModule::OpenImportExportFrm(package, ImportExportFrm::ImportMode);
    QCOMPARE(tip, "Importing: " + name);
    // The line must fit its text and end before the minimize button.
    QVERIFY2(line.width() >= needed, qPrintable(QString("%1 < %2").arg(line.width()).arg(needed)));
    QVERIFY(line.right() < minimize.left());
    // A long name may be shortened but must keep the prefix and the extension; a name under 20
    // characters is shown whole, equal to the tooltip.
    QVERIFY2(text.startsWith("Importing: w") && text.endsWith(".mnemora"), qPrintable(text));
    if (name.size() < 20)
        QCOMPARE(text, tip);

    HelpFrm* balloon = HelpFrm::instance();
    QTRY_VERIFY(balloon->isVisible());
    // The refusal notice is CannotImportText followed by the archive tool's reason.
    QVERIFY2(balloon->tipText().startsWith(PackageNotices::CannotImportText()), qPrintable(balloon->tipText()));
    QVERIFY2(balloon->tipText().contains("The archive cannot be read: Unexpected end of archive."),
             qPrintable(balloon->tipText()));
}

QTEST_MAIN(tst_ImportExportFrm)
#include "tst_importexportfrm.moc"
