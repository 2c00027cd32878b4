// The create-card window on real editor pages, the real picker and a keyed card database under a fixed
// clock: saving with each first review, the save's checks in order, the real browser brought up to date,
// the duplicate check, opening and finding windows, closing, a refused insert, help, keys and layout.

#include "browse/BrowseSetListCtl.h"
#include "browse/CardSetBrowserCtl.h"
#include "browse/CardSetsList.h"
#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreenSource.h"
#include "controls/HostedScreens.h"
#include "controls/ListCMD.h"
#include "controls/LoadedWindows.h"
#include "controls/MainWindowModeSource.h"
#include "controls/NewCMD.h"
#include "controls/Picture.h"
#include "controls/PlainTextBox.h"
#include "controls/TakeTourFrm.h"
#include "controls/cmd.h"
#include "controls/wbPreview.h"
#include "editor/ClipboardCtl.h"
#include "editor/CreateCardFrm.h"
#include "editor/EditorHooks.h"
#include "editor/InsertRecordFileFrm.h"
#include "editor/NewEditor.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/CardSets.h"
#include "store/GraphicsModule.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/SessionMedia.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/NoticeTestKit.h"
#include "tests/editor/RecorderTestKit.h"
#include "tests/store/CardStoreFixture.h"
#include "tests/support/SmallDisk.h"

#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace testsupport;
using platform::Twips::FromPixelsX;

namespace {

// Answers the next popup menu: the item whose id is choice, or dismisses it for 0; notes its texts.
void answerMenu(int choice, QStringList* texts = nullptr, QPoint* at = nullptr) {
    QTimer::singleShot(20, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            answerMenu(choice, texts, at);
            return;
        }
        if (at)
            *at = menu->pos();
        if (texts) {
            for (QAction* action : menu->actions())
                texts->append(action->text());
        }
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == choice && choice != 0) {
                // As the learner chooses it, so that the menu reports the item.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

// Runs whileOpen once the help window shows its page, inside its modal loop.
void whenHelpShown(std::function<void(TakeTourFrm*)> whileOpen) {
    QTimer::singleShot(30, [whileOpen] {
        TakeTourFrm* help = TakeTourFrm::loadedInstance();
        if (!help || !help->isVisible() || !help->wbPreview1->loaded) {
            whenHelpShown(whileOpen);
            return;
        }
        whileOpen(help);
    });
}

// Keeps the recording once the recorder has written some of it, and waits for the dialog to go.
void stopRecording(InsertRecordFileFrm* dialog) {
    QTRY_VERIFY_WITH_TIMEOUT(dialog->RecordingStarted && QFileInfo(dialog->RecordFilePath).size() > 0, 30000);
    dialog->StopRecording();
    QTRY_VERIFY_WITH_TIMEOUT(!FormsModule::RecordingDialogOpen, 30000);
}

QString bodyText(TakeTourFrm* window) {
    return window->wbPreview1->browser()->evaluate(QStringLiteral("document.body.innerText")).toString();
}

} // namespace

class tst_CreateCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savesWithEachFirstReview_data();
    void savesWithEachFirstReview();
    void dismissedMenuSavesNothing();
    void saveChecksInOrder();
    void browserBroughtUpToDate_data();
    void browserBroughtUpToDate();
    void refusedInsertKeepsTheWindow();
    void fullDiskIsToldWhenTheCardCannotBeAdded();
    void duplicateCheck_data();
    void duplicateCheck();
    void duplicateCheckTimerAndActiveWindow();
    void duplicateLinkAndPickerChoice();
    void openingFindsWindowsByFront();
    void opensWithoutAWait();
    void frontAreaSpansThePane();
    void closeAsksOnlyTheLearner();
    void recordingRefusesTheClose();
    void helpPageAndKeys();
    void rightToLeftLayout();
    void keptWindowShowsANewCard_data();
    void keptWindowShowsANewCard();
    void keptWindowMadeAheadTakesAnOpeningWhileItLoads();
    void pictureOfAClosedCardStaysOut();
    void saveTakesAPictureStillBeingMade();

private:
    // A window made ahead and loaded, as the program has one after its start.
    CreateCardFrm* prepared();
    // The hidden clipboard bridge that the editors' inserts go through, its pages written for this
    // test's data folder.
    void installClipboard();
    // A window opened as the program opens it, for the front, back and card set.
    CreateCardFrm* open(const QString& front = {}, const QString& back = {}, qint32 cardSetId = -1);
    // The front as the learner leaves it; returns once the window has heard of it.
    void typeFront(CreateCardFrm* w, const QString& text);
    platform::Recordset rows(const QString& where);
    // Opens the browser on the card set in the list mode, then adds behind its back a card that every
    // list mode shows: only a refresh lists it.
    void showInBrowser(qint32 cardSetId, qint32 listMode);
    // The window's editor records through the real recording window and recorder (a generated tone).
    InsertRecordFileFrm* startRecording(CreateCardFrm* w);

    std::unique_ptr<CardStore> m_store;
    std::unique_ptr<FixedClock> m_clock;
    QWidget m_main;
    CardSetBrowserCtl* m_browser = nullptr;
    qint32 m_mode = 1;
    qint32 m_verbs = 0, m_nouns = 0;
    QStringList m_searches;
    QList<QPointer<CreateCardFrm>> m_windows;
};

void tst_CreateCard::initTestCase() {
    m_main.resize(900, 700);
    m_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));
    m_browser = new CardSetBrowserCtl(&m_main);
    m_browser->setGeometry(m_main.rect());
    m_browser->loadControl();
    MainWindowModeSource::install([this] { return m_mode; });
    HostedScreenSource::install([this]() -> CardSetBrowserScreen* { return m_browser; });
}

void tst_CreateCard::init() {
    // With the language database: the help window's texts pass through it.
    m_store = std::make_unique<CardStore>();
    QVERIFY(m_store->ok);
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    m_verbs = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Verbs"));
    m_nouns = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Nouns"));
    QVERIFY(NewDBFunctionsMod::CreateNewCard(m_nouns, QStringLiteral("Apple"), QStringLiteral("<p>fruit</p>"),
                                             QStringLiteral("202603140930"), 1, 0, QString()) > 0);
    FormsModule::MainWindow = &m_main;
    m_mode = 1;
    m_browser->hide();
    m_searches.clear();
    ControlHooks::handlers().HotKeyCtlF = [this](const QString& word) {
        m_searches << word;
        return false;
    };
    FileHandlingMod::ResetSessionMediaFiles();
}

void tst_CreateCard::cleanup() {
    for (const QPointer<CreateCardFrm>& w : m_windows)
        delete w.data();
    m_windows.clear();
    CreateCardFrm::EndKeeping();
    if (ClipboardCtl1) {
        delete ClipboardCtl1->PlainTextBox1.data();
        delete ClipboardCtl1.data();
    }
    HelpFrm::instance()->cancelshow();
    ControlHooks::handlers() = ControlHooks::Handlers();
    if (auto* recording = qobject_cast<InsertRecordFileFrm*>(FormsModule::RecordingDialog.data())) {
        recording->RecordingFinished = true;
        recording->close();
        QTRY_VERIFY(!FormsModule::RecordingDialogOpen);
    }
    EditorHooks::OpenRecordingWindow() = nullptr;
    BaseMod::RightToLeft = false;
    GraphicsModule::DisplayLanguage = QStringLiteral("English");
    m_clock.reset();
    m_store.reset();
}

CreateCardFrm* tst_CreateCard::open(const QString& front, const QString& back, qint32 cardSetId) {
    QPointer<CreateCardFrm> w = CreateCardFrm::Open(front, back, cardSetId);
    m_windows << w;
    // It shows once its pages are loaded.
    if (!QTest::qWaitFor([w] { return !w || w->isVisible(); }, 30000) || !w)
        return nullptr;
    if (!QTest::qWaitForWindowActive(w))
        qWarning("create-card window not active");
    return w;
}

void tst_CreateCard::typeFront(CreateCardFrm* w, const QString& text) {
    QSignalSpy heard(w->NewEditor1, &NewEditor::CardFrontChanged);
    w->NewEditor1->setFrontData(text);
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 60000);
}

InsertRecordFileFrm* tst_CreateCard::startRecording(CreateCardFrm* w) {
    if (recordertest::InstallToneRecorder(BaseMod::AppFolder).isEmpty())
        return nullptr;
    EditorHooks::OpenRecordingWindow() = InsertRecordFileFrm::Open;
    w->NewEditor1->insert_record_file();
    auto* dialog = qobject_cast<InsertRecordFileFrm*>(FormsModule::RecordingDialog.data());
    if (!dialog || FormsModule::RecordingDialogParent != w)
        return nullptr;
    return dialog;
}

platform::Recordset tst_CreateCard::rows(const QString& where) {
    return NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT * FROM Table1 WHERE ") + where);
}

void tst_CreateCard::showInBrowser(qint32 cardSetId, qint32 listMode) {
    m_browser->setPreCardID(-1);
    m_browser->setSelectedCardSetID(cardSetId);
    m_browser->SelectMode(listMode);
    const qint32 id =
        NewDBFunctionsMod::CreateNewCard(cardSetId, QStringLiteral("unlisted"), QStringLiteral("<p>x</p>"),
                                         QStringLiteral("202603140930"), 1, 0, QString());
    QVERIFY(id > 0);
    QVERIFY(NewDBFunctionsMod::CardDb().execute(
        QStringLiteral("UPDATE Table1 SET Last_Study_Date='20260314' WHERE ID=%1").arg(id)));
}

// ---- saving ------------------------------------------------------------------------------------------

void tst_CreateCard::savesWithEachFirstReview_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("stars");
    QTest::newRow("after 10 minutes") << 1 << "202603140940" << 2 << 1;
    QTest::newRow("tomorrow") << 2 << "202603150930" << 1 << 0;
}

void tst_CreateCard::savesWithEachFirstReview() {
    QFETCH(int, choice);
    QFETCH(QString, due);
    QFETCH(int, attempt);
    QFETCH(int, stars);
    // A picture addressed by its full path, a media marker and a script: stored as written, the picture
    // addressed relative to the data folder.
    const QString back = QStringLiteral("<p>to go <b>away</b></p>") + FileHandlingMod::PictureImgTag("pic.jpg") +
                         FileHandlingMod::MediaIconImgTag("tone.mp3", 2) + QStringLiteral("<script>alert(1)</script>");
    QPointer<CreateCardFrm> w = open(QStringLiteral("  It's \"100%\" a_b \u0643\u062A\u0627\u0628  "), back, m_verbs);
    QVERIFY(w);
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Verbs"));
    QTRY_VERIFY(w->CreateCard->Enabled());

    QStringList texts;
    QPoint at;
    answerMenu(choice, &texts, &at);
    QList<QString> boxes;
    ModalDriver noQuestion({[&](QWidget* modal) {
        boxes << modal->objectName();
        return true;
    }});
    emit w->CreateCard->Click();
    QTRY_VERIFY(!w);
    QVERIFY(boxes.isEmpty());
    QCOMPARE(texts, QStringList({"Revision After 10 Minutes", "Revision Tomorrow"}));

    platform::Recordset row = rows(QStringLiteral("CardSetID=%1").arg(m_verbs));
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.value("Card_Front_Plain_Text").toString(),
             QStringLiteral("It's \"100%\" a_b \u0643\u062A\u0627\u0628"));
    const QString stored = row.value("Card_Back").toString();
    QVERIFY2(stored.contains(QStringLiteral("src=\"./J/pic.jpg\"")), qPrintable(stored));
    QVERIFY(stored.contains(QStringLiteral("<script>alert(1)</script>")));
    QCOMPARE(row.value("Last_Study_Date").toString(), QStringLiteral("0"));
    QCOMPARE(row.value("Due_Date").toString(), due);
    QCOMPARE(row.value("Addition_Date").toString(), QStringLiteral("20260314"));
    QCOMPARE(row.value("xAttemptNumber").toInt(), attempt);
    QCOMPARE(row.value("Stars").toInt(), stars);
    const QString files = row.value("Card_Files").toString();
    QCOMPARE(files, QStringLiteral("pic.jpg|tone.mp3"));
    QCOMPARE(row.value("SuspendedCard").toInt(), 0);
    for (const QString& name : files.split('|'))
        QVERIFY(SavedMediaFiles.Exists(name));
}

void tst_CreateCard::dismissedMenuSavesNothing() {
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"), QString(), m_verbs);
    QTRY_VERIFY(w->CreateCard->Enabled());
    QPoint at;
    answerMenu(0, nullptr, &at);
    w->CreateCard_Click();
    QVERIFY(w && w->isVisible());
    // At the button's bottom-left corner.
    QCOMPARE(at, w->CreateCard->mapToGlobal(QPoint(0, w->CreateCard->height())));
    QCOMPARE(rows(QStringLiteral("CardSetID=%1").arg(m_verbs)).recordCount(), 0);
}

void tst_CreateCard::saveChecksInOrder() {
    // No card set, even with the recording of this window open: the notice and the picker.
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"));
    QTRY_VERIFY(w->CreateCard->Enabled());
    QPointer<InsertRecordFileFrm> recording = startRecording(w);
    QVERIFY(recording);
    w->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w.data(), 60000);
    w->CreateCard_Click();
    HelpFrm* balloon = HelpFrm::instance();
    QCOMPARE(balloon->ParentHWND.data(), w.data());
    QCOMPARE(balloon->m_ctlHWND.data(), static_cast<QWidget*>(w->CreateCard));
    QCOMPARE(balloon->tipText(), QStringLiteral("Please, select a cardset or create new one."));
    QCOMPARE(balloon->TimeOutTimer.interval(), 1500);
    QVERIFY(w->PickerOpen());
    QCOMPARE(w->SelectListCMD->PictureNormal().image(), Picture::FromResource(119).image());
    // A second click leaves the open picker open.
    w->CreateCard_Click();
    QVERIFY(w->PickerOpen());

    // With a card set: the recording dialog is focused, no menu, nothing saved.
    w->SelectListCtl1->ChoosenListID = m_verbs;
    bool menuShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuShown = true;
            menu->close();
        }
    });
    watch.start(10);
    w->CreateCard_Click();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), recording.data(), 60000);
    QTest::qWait(100);
    QVERIFY(!menuShown);
    QCOMPARE(rows(QStringLiteral("1")).recordCount(), 1);
    stopRecording(recording);

    // A blank front: the button is disabled, nothing is searched for, and the command says why.
    typeFront(w, QStringLiteral("   "));
    QVERIFY(!w->CreateCard->Enabled());
    QCOMPARE(w->PreSearchedCardFront(), QString());
    QStringList texts;
    ModalDriver driver({answerQuestion(QMessageBox::Ok, &texts)});
    w->CreateCard_Click();
    QCOMPARE(texts, QStringList{"The card front cannot be empty"});
    QVERIFY(!menuShown);
}

// ---- the browser -----------------------------------------------------------------------------------

void tst_CreateCard::browserBroughtUpToDate_data() {
    QTest::addColumn<int>("mainMode");
    QTest::addColumn<bool>("otherSet");
    QTest::addColumn<int>("listMode");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("browse all") << 4 << false << 3 << true;
    QTest::newRow("added today") << 4 << false << 2 << true;
    QTest::newRow("rated today") << 4 << false << 4 << false;
    QTest::newRow("another set") << 4 << true << 3 << false;
    QTest::newRow("not browsing") << 1 << false << 3 << false;
}

void tst_CreateCard::browserBroughtUpToDate() {
    QFETCH(int, mainMode);
    QFETCH(bool, otherSet);
    QFETCH(int, listMode);
    QFETCH(bool, refreshed);
    m_mode = mainMode;
    showInBrowser(otherSet ? m_nouns : m_verbs, listMode);
    m_browser->setVisible(mainMode == 4);
    const int listedBefore = m_browser->List2->ListCount();
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"), QString(), m_verbs);
    QTRY_VERIFY(w->CreateCard->Enabled());
    answerMenu(2);
    w->CreateCard_Click();
    QTRY_VERIFY(!w);
    platform::Recordset saved = rows(QStringLiteral("Card_Front_Plain_Text='word'"));
    QVERIFY(saved.moveFirst());
    // A refreshed list shows the card it had not listed and the new one, and selects the new last card.
    if (refreshed) {
        QCOMPARE(m_browser->List2->ListCount(), listedBefore + 2);
        QCOMPARE(m_browser->getMultiSelectedItems(), saved.value(0).toString());
    } else {
        QCOMPARE(m_browser->List2->ListCount(), listedBefore);
    }
}

// ---- a refused insert --------------------------------------------------------------------------------

void tst_CreateCard::refusedInsertKeepsTheWindow() {
    m_mode = 4;
    showInBrowser(m_verbs, 3);
    QVERIFY(NewDBFunctionsMod::CardDb().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Table1 BEGIN SELECT RAISE(ABORT, 'no'); END")));
    m_browser->show();
    const QString back = QStringLiteral("<img src=\"./J/kept.jpg\">");
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"), back, m_verbs);
    QTRY_VERIFY(w->CreateCard->Enabled());
    answerMenu(1);
    QStringList texts;
    ModalDriver driver({answerQuestion(QMessageBox::Ok, &texts)});
    w->CreateCard_Click();
    QVERIFY(w && w->isVisible());
    QCOMPARE(texts, QStringList{"The card could not be saved. Your inputs are still here."});
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("word"));
    QVERIFY(w->NewEditor1->getBackData().contains(QStringLiteral("kept.jpg")));
    QVERIFY(!SavedMediaFiles.Exists(QStringLiteral("kept.jpg")));
    QCOMPARE(m_browser->List2->ListCount(), 0);
}

void tst_CreateCard::fullDiskIsToldWhenTheCardCannotBeAdded() {
    testsupport::SmallDisk disk;
    if (!disk.mounted())
        QSKIP(qPrintable(disk.why()));
    QVERIFY(disk.takeCardDatabase());
    m_mode = 4;
    showInBrowser(m_verbs, 3);
    m_browser->show();
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"), QStringLiteral("<p>meaning</p>"), m_verbs);
    QTRY_VERIFY(w->CreateCard->Enabled());
    QVERIFY(disk.fill());
    answerMenu(1);
    QStringList texts;
    ModalDriver driver({answerQuestion(QMessageBox::Ok, &texts)});
    w->CreateCard_Click();
    QVERIFY(w && w->isVisible());
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith("The card could not be saved. Your inputs are still here. The disk is full"),
             qPrintable(texts.first()));
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("word"));
}

// ---- the duplicate check ---------------------------------------------------------------------------

void tst_CreateCard::duplicateCheck_data() {
    QTest::addColumn<QString>("front");
    QTest::addColumn<bool>("shown");
    QTest::newRow("other letter case") << "  aPPLE " << true;
    QTest::newRow("underscore is a wildcard") << "A_ple" << true;
    QTest::newRow("percent is a wildcard") << "A%" << true;
    QTest::newRow("new front") << "Pear" << false;
    QTest::newRow("quote") << "it's" << false;
}

void tst_CreateCard::duplicateCheck() {
    QFETCH(QString, front);
    QFETCH(bool, shown);
    QPointer<CreateCardFrm> w = open();
    typeFront(w, front);
    QCOMPARE(w->PreSearchedCardFront(), front.trimmed());
    QVERIFY(!w->ShowDuplicatesLBL->isVisible());
    QVERIFY(w->CheckFrontChangesTimer.isActive());
    QCOMPARE(w->CheckFrontChangesTimer.interval(), 1500);
    QTRY_VERIFY_WITH_TIMEOUT(!w->CheckFrontChangesTimer.isActive(), 60000);
    QCOMPARE(w->ShowDuplicatesLBL->isVisible(), shown);
}

void tst_CreateCard::duplicateCheckTimerAndActiveWindow() {
    {
        // Running from creation.
        CreateCardFrm made;
        QVERIFY(made.CheckFrontChangesTimer.isActive());
        QCOMPARE(made.CheckFrontChangesTimer.interval(), 1500);
    }
    QPointer<CreateCardFrm> w = open();
    QTRY_VERIFY_WITH_TIMEOUT(!w->CheckFrontChangesTimer.isActive(), 60000);

    // Each change starts the period again.
    typeFront(w, QStringLiteral("Appl"));
    QTRY_VERIFY_WITH_TIMEOUT(w->CheckFrontChangesTimer.remainingTime() <= 400, 60000);
    typeFront(w, QStringLiteral("Apple"));
    // Without the restart at most 400 ms would be left, or the check would have run.
    QVERIFY(w->CheckFrontChangesTimer.remainingTime() > 400);
    QTRY_VERIFY_WITH_TIMEOUT(w->ShowDuplicatesLBL->isVisible(), 60000);

    // Another window active at the tick: no check until the front changes again.
    typeFront(w, QStringLiteral("apple"));
    QVERIFY(!w->ShowDuplicatesLBL->isVisible());
    m_main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &m_main);
    QTRY_VERIFY_WITH_TIMEOUT(!w->CheckFrontChangesTimer.isActive(), 60000);
    QVERIFY(!w->ShowDuplicatesLBL->isVisible());
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w.data());
    QTest::qWait(1700);
    QVERIFY(!w->ShowDuplicatesLBL->isVisible());
}

void tst_CreateCard::duplicateLinkAndPickerChoice() {
    QPointer<CreateCardFrm> w = open();
    typeFront(w, QStringLiteral("apple"));
    QTRY_VERIFY_WITH_TIMEOUT(w->ShowDuplicatesLBL->isVisible(), 60000);
    // Placed after the save button.
    QCOMPARE(w->ShowDuplicatesLBL->x(), w->CreateCard->x() + w->CreateCard->width() + platform::Twips::ToPixelsX(50));
    QTest::mouseClick(w->ShowDuplicatesLBL, Qt::LeftButton);
    QCOMPARE(m_searches, QStringList{"apple"});
    QVERIFY(w->ShowDuplicatesLBL->isEnabled());

    // Choosing a card set in the picker: the bar names it and the front no longer finds the window.
    QTest::mouseClick(w->SelectListCMD, Qt::LeftButton);
    QVERIFY(w->PickerOpen());
    SelectListCtl* picker = w->SelectListCtl1;
    QCOMPARE(picker->x(), w->SelectListCMD->x());
    QCOMPARE(picker->width(), w->SelectListCMD->width());
    ListCMD* row = picker->CardSetList->Row(1);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!w->PickerOpen());
    QCOMPARE(picker->ChoosenListID, m_nouns);
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Nouns"));
    QCOMPARE(w->SelectListCMD->PictureNormal().image(), Picture::FromResource(118).image());
    QCOMPARE(w->PreSearchedCardFront(), QString());
    QTest::mouseClick(w->ShowDuplicatesLBL, Qt::LeftButton);
    QCOMPARE(m_searches, QStringList({"apple", ""}));
}

// ---- opening, finding and closing ---------------------------------------------------------------------

void tst_CreateCard::openingFindsWindowsByFront() {
    QPointer<CreateCardFrm> first = open(QStringLiteral("house"));
    QCOMPARE(first->objectName(), QStringLiteral("CreateCardFrm"));
    QCOMPARE(first->Parent(), &m_main);
    QCOMPARE(first->parentWidget(), &m_main);
    QCOMPARE(first->SelectListCMD->Caption(), QStringLiteral("Select Card Set"));
    QCOMPARE(first->SelectListCtl1->ChoosenListID, -1);
    QTRY_COMPARE(first->PreSearchedCardFront(), QStringLiteral("house"));
    QPointer<CreateCardFrm> second = open(QStringLiteral("tree"));
    QTRY_COMPARE(QApplication::activeWindow(), second.data());
    QTRY_COMPARE(second->PreSearchedCardFront(), QStringLiteral("tree"));
    // Side by side, each with its own card.
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(first->NewEditor1->getFrontData(), QStringLiteral("house"));

    // The same front focuses its window.
    QVERIFY(FormsModule::FocusCreateCardFrmByFront(QStringLiteral("house")));
    QVERIFY(!FormsModule::FocusCreateCardFrmByFront(QStringLiteral("House")));
    QTRY_COMPARE(QApplication::activeWindow(), first.data());

    // The first window holding input is brought forward; an empty one lets the main window close.
    QVERIFY(!FormsModule::CreateCardFrmsCanClose());
    first->NewEditor1->setFrontData(QString());
    second->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), second.data());
    QVERIFY(!FormsModule::CreateCardFrmsCanClose());
    QTRY_COMPARE(QApplication::activeWindow(), second.data());
    second->Unload();
    QTRY_VERIFY(!second);
    QVERIFY(FormsModule::CreateCardFrmsCanClose());
}

void tst_CreateCard::opensWithoutAWait() {
    // The window comes back at once and shows once its pages are there, with its texts and set; until
    // then it counts as opening. One unloaded while its pages load simply goes.
    QPointer<CreateCardFrm> w = CreateCardFrm::Open(QStringLiteral("river"), QStringLiteral("<p>water</p>"), m_nouns);
    m_windows << w;
    QVERIFY(w && !w->isVisible() && w->Opening() && FormsModule::CreateCardFrmOpening());
    QVERIFY(!w->UserInputsExists());
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 30000);
    QVERIFY(!w->Opening() && !FormsModule::CreateCardFrmOpening());
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Nouns"));
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("river"));
    QCOMPARE(w->NewEditor1->getBackData(), QStringLiteral("<p>water</p>"));
    QPointer<CreateCardFrm> unloaded = CreateCardFrm::Open(QStringLiteral("lake"), QString(), -1);
    m_windows << unloaded;
    unloaded->Unload();
    QTRY_VERIFY(!unloaded);
    QVERIFY(!FormsModule::CreateCardFrmOpening());
    QVERIFY(w->isVisible());
}

void tst_CreateCard::frontAreaSpansThePane() {
    // The window is laid out while still hidden, before its pages know their size: the front's text
    // area must span the pane all the same, or a click beside a narrow one misses it.
    QPointer<CreateCardFrm> w = open();
    platform::Browser* front = w->NewEditor1->FrontWB;
    QVERIFY(front->width() > 400);
    QTRY_COMPARE(front->evaluate(QStringLiteral("window.FrontTextArea.offsetWidth")).toInt(), front->width() - 6);
}

void tst_CreateCard::closeAsksOnlyTheLearner() {
    struct Case {
        const char* front;
        const char* back;
        bool asks;
    };
    // Input in the front, only in the back, or none.
    for (const Case& c : {Case{"word", "", true}, Case{"", "<p>only back</p>", true}, Case{" ", "", false}}) {
        QPointer<CreateCardFrm> w = open(QString::fromLatin1(c.front), QString::fromLatin1(c.back));
        QStringList texts;
        {
            ModalDriver no({answerQuestion(QMessageBox::No, &texts)});
            emit w->CancelCmd->Click();
            if (c.asks) {
                QVERIFY(w && w->isVisible());
                QCOMPARE(texts, QStringList{"Tip: create new card to review this later.\r\n"
                                            "Close and lose your new card inputs?"});
            } else {
                QTRY_VERIFY(!w);
                continue;
            }
        }
        // The close box (the window system's close) asks too; Yes closes.
        ModalDriver yes({answerQuestion(QMessageBox::Yes, &texts)});
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(w, &close); // as the window system delivers it (sendEvent would unmark it)
        QCOMPARE(texts.size(), 2);
        QVERIFY(close.isAccepted());
    }
    // Closed by the program (the owner's unload): nothing is asked.
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"));
    w->close();
    QTRY_VERIFY(!w);
}

void tst_CreateCard::recordingRefusesTheClose() {
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"));
    QPointer<CreateCardFrm> other = open();
    QPointer<InsertRecordFileFrm> recording = startRecording(w);
    QVERIFY(recording);
    // Neither the program nor the learner closes the window while its recording runs.
    w->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), w.data(), 60000);
    w->Unload();
    QVERIFY(w && w->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), recording.data(), 60000);
    emit w->CancelCmd->Click();
    QVERIFY(w && w->isVisible());
    // Another window's recording keeps nobody else open.
    other->Unload();
    QTRY_VERIFY(!other);
    stopRecording(recording);
    w->Unload();
    QTRY_VERIFY(!w);
}

// ---- help, keys and layout ------------------------------------------------------------------------------

void tst_CreateCard::helpPageAndKeys() {
    QPointer<CreateCardFrm> w = open(QStringLiteral("word"));
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("Arabic")}) {
        GraphicsModule::DisplayLanguage = language;
        QString page;
        QPointer<QWidget> helpParent;
        whenHelpShown([&](TakeTourFrm* help) {
            // The page is written once the viewer has loaded.
            QTRY_VERIFY(!bodyText(help).trimmed().isEmpty());
            page = bodyText(help);
            helpParent = help->Parent;
            help->reject(); // the learner's close: the help window stays loaded
        });
        QTest::keyPress(w->HelpCMD, Qt::Key_F1);
        QTest::keyRelease(w->HelpCMD, Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isEmpty(), 60000);
        QCOMPARE(helpParent.data(), w.data());
        QVERIFY2(page.contains(language == QLatin1String("Arabic") ? QStringLiteral("\u0625\u0646\u0634\u0627\u0621")
                                                                   : QStringLiteral("Creating a card")),
                 qPrintable(page));
    }
    GraphicsModule::DisplayLanguage = QStringLiteral("English");

    // Escape closes the open picker first, then the window (which asks: No keeps it).
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w.data());
    w->SelectListCMD_Click();
    QVERIFY(w->PickerOpen());
    QTest::keyPress(w->SelectListCtl1->CardSetList, Qt::Key_Escape);
    QTest::keyRelease(w->SelectListCtl1->CardSetList, Qt::Key_Escape);
    QVERIFY(!w->PickerOpen());
    QVERIFY(w->isVisible());
    // An Escape that went down elsewhere does nothing.
    QTest::keyRelease(w->HelpCMD, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QStringList texts;
    ModalDriver no({answerQuestion(QMessageBox::No, &texts)});
    w->HelpCMD->setFocus();
    QTest::keyPress(w->HelpCMD, Qt::Key_Escape);
    QTest::keyRelease(w->HelpCMD, Qt::Key_Escape);
    QTRY_COMPARE(texts.size(), 1);
    QVERIFY(w && w->isVisible());

    // Ctrl+G opens a create-card window.
    QStringList opened;
    ControlHooks::handlers().OpenCreateCardFrm = [&](const QString& f, const QString&, qint32) { opened << f; };
    QTest::keyPress(w->HelpCMD, Qt::Key_G, Qt::ControlModifier);
    QTest::keyRelease(w->HelpCMD, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(opened.size(), 1);
}

void tst_CreateCard::rightToLeftLayout() {
    for (const bool rtl : {false, true}) {
        BaseMod::RightToLeft = rtl;
        QPointer<CreateCardFrm> w = open(QStringLiteral("word"));
        w->resize(platform::Twips::ToPixelsX(12000), platform::Twips::ToPixelsY(7000));
        QTRY_COMPARE(w->width(), platform::Twips::ToPixelsX(12000));
        const int W = w->width();
        const auto mirrored = [W](QWidget* c) { return W - c->x() - c->width(); };
        const auto left = [&](QWidget* c) { return rtl ? mirrored(c) : c->x(); };
        // The top bar: help at the start, the search button at the end, the bar filling the rest.
        QCOMPARE(left(w->HelpCMD), platform::Twips::ToPixelsX(25));
        QCOMPARE(left(w->SearchCardCMD), W - w->SearchCardCMD->width() - platform::Twips::ToPixelsX(55));
        QVERIFY(qAbs(FromPixelsX(w->SelectListCMD->width()) - (12000 - 645 - 2 * 525 - 220)) <= 15);
        // The footer: the save button after the help column, Cancel across from it.
        QCOMPARE(left(w->CreateCard), platform::Twips::ToPixelsX(525 + 200));
        QVERIFY(w->CancelCmd->isVisible());
        QCOMPARE(rtl ? w->CancelCmd->x() : mirrored(w->CancelCmd), platform::Twips::ToPixelsX(525 + 200));
        QCOMPARE(w->notificationLBL->y(), w->height());
        QCOMPARE(rtl ? mirrored(w->notificationLBL) : w->notificationLBL->x(), 0);
        // Too narrow for both: Cancel goes.
        w->resize(platform::Twips::ToPixelsX(3000), w->height());
        QTRY_VERIFY(!w->CancelCmd->isVisible());
        w->Unload();
    }
}

// ---- the window made ahead and kept between cards -----------------------------------------------------

void tst_CreateCard::installClipboard() {
    auto* plain = new PlainTextBox(&m_main);
    plain->hide();
    plain->loadControl();
    auto* clip = new ClipboardCtl(&m_main);
    clip->hide();
    clip->PlainTextBox1 = plain;
    clip->loadControl();
    ClipboardCtl1 = clip;
}

CreateCardFrm* tst_CreateCard::prepared() {
    CreateCardFrm::Prepare();
    if (!QTest::qWaitFor([] { return CreateCardFrm::Prepared() != nullptr; }, 60000))
        return nullptr;
    m_windows << CreateCardFrm::Prepared();
    return CreateCardFrm::Prepared();
}

void tst_CreateCard::keptWindowShowsANewCard_data() {
    QTest::addColumn<QString>("close");
    QTest::newRow("saved") << "saved";
    QTest::newRow("cancelled by the learner") << "cancelled";
    QTest::newRow("closed by the program") << "unloaded";
}

void tst_CreateCard::keptWindowShowsANewCard() {
    QFETCH(QString, close);
    installClipboard();
    QPointer<CreateCardFrm> ahead = prepared();
    QVERIFY(ahead && !ahead->isVisible());
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("CreateCardFrm")));
    QPointer<CreateCardFrm> w = open(QStringLiteral("house"), QStringLiteral("<p>a roof</p>"), m_verbs);
    QCOMPARE(w.data(), ahead.data());
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("house"));
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Verbs"));

    // The learner leaves a mark on everything the window shows.
    typeFront(w, QStringLiteral("houses"));
    QVERIFY(w->NewEditor1->InsertEditorData(QStringLiteral("<b>walls</b>")));
    QTRY_VERIFY(w->NewEditor1->getBackData().contains(QStringLiteral("walls")));
    w->SelectListCMD_Click();
    QVERIFY(w->PickerOpen());
    w->ShowDuplicatesLBL->show();
    QPalette red = w->NewEditor1->FCLBL->palette();
    red.setColor(QPalette::Window, Qt::red);
    w->NewEditor1->FCLBL->setPalette(red);
    w->resize(w->width() + 200, w->height() + 100);
    QTRY_VERIFY(w->width() > platform::Twips::ToPixelsX(CreateCardFrm::DesignWidth));

    if (close == QLatin1String("saved")) {
        answerMenu(2);
        w->CreateCard_Click();
        QCOMPARE(rows(QStringLiteral("Card_Front_Plain_Text='houses'")).recordCount(), 1);
    } else if (close == QLatin1String("cancelled")) {
        QStringList texts;
        ModalDriver yes({answerQuestion(QMessageBox::Yes, &texts)});
        w->CloseByUser();
        QCOMPARE(texts.size(), 1);
    } else {
        w->Unload();
    }
    // Kept, hidden and out of the open windows' reach, for the next card.
    QVERIFY(w && !w->isVisible());
    QCOMPARE(CreateCardFrm::Prepared(), w.data());
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("CreateCardFrm")));

    QPointer<CreateCardFrm> next = open();
    QCOMPARE(next.data(), w.data());
    QVERIFY(!CreateCardFrm::Prepared());
    NewEditor* ed = next->NewEditor1;
    QCOMPARE(ed->getFrontData(), QString());
    QCOMPARE(ed->getBackData(), QString());
    QCOMPARE(next->PreSearchedCardFront(), QString());
    QVERIFY(!next->UserInputsExists());
    QVERIFY(!next->CreateCard->Enabled());
    QVERIFY(!next->ShowDuplicatesLBL->isVisible());
    QVERIFY(!next->PickerOpen());
    QCOMPARE(next->SelectListCtl1->ChoosenListID, -1);
    QCOMPARE(next->SelectListCMD->Caption(), QStringLiteral("Select Card Set"));
    QCOMPARE(next->SelectListCMD->PictureNormal().image(), Picture::FromResource(118).image());
    QCOMPARE(next->size(), QSize(platform::Twips::ToPixelsX(CreateCardFrm::DesignWidth),
                                 platform::Twips::ToPixelsY(CreateCardFrm::DesignHeight)));
    QCOMPARE(ed->FCLBL->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(!ed->undoCMD->isEnabled());
    QVERIFY(next->CheckFrontChangesTimer.isActive());
    // Nothing of the last card comes back by an undo.
    QCOMPARE(ed->FrontWB
                 ->evaluate(QStringLiteral("window.FrontTextArea.focus();document.execCommand('undo');"
                                           "window.FrontTextArea.value"))
                 .toString(),
             QString());
    QCOMPARE(ed->BackWB
                 ->evaluate(QStringLiteral("document.body.focus();document.execCommand('undo');"
                                           "document.body.innerHTML"))
                 .toString(),
             QString());
    // The front has the keyboard, and what is typed there is the new card's alone.
    QTRY_VERIFY(ed->FrontWB->evaluate(QStringLiteral("document.activeElement===window.FrontTextArea")).toBool());
    typeFront(next, QStringLiteral("tree"));
    QTRY_VERIFY(next->CreateCard->Enabled());
    QCOMPARE(next->PreSearchedCardFront(), QStringLiteral("tree"));
}

void tst_CreateCard::keptWindowMadeAheadTakesAnOpeningWhileItLoads() {
    // An opening that comes while the window made ahead still loads takes it and shows once it is loaded;
    // a second request meanwhile is the same opening.
    CreateCardFrm::Prepare();
    QPointer<CreateCardFrm> w = CreateCardFrm::Open(QStringLiteral("river"), QString(), m_nouns);
    m_windows << w;
    if (w->isVisible())
        QSKIP("the pages were loaded before the opening came");
    QVERIFY(w->Opening() && FormsModule::CreateCardFrmOpening());
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 60000);
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("river"));
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Nouns"));
    QCOMPARE(FormsModule::LoadedWindows(QStringLiteral("CreateCardFrm")).size(), 1);
}

void tst_CreateCard::pictureOfAClosedCardStaysOut() {
    installClipboard();
    // A picture still being made when its window closes never lands in the card the window shows next,
    // and a window deleted meanwhile takes no harm from it.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(prepared());
    QPointer<CreateCardFrm> w = open();
    QGuiApplication::clipboard()->setImage(picture);
    w->NewEditor1->FocusBackElement();
    w->NewEditor1->pasteOnBack();
    QVERIFY(w->NewEditor1->picturesPending());
    w->CloseByUser(); // nothing in the window yet: no question
    QVERIFY(w && !w->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w->NewEditor1->picturesPending(), 60000);
    QCOMPARE(w->NewEditor1->getBackData(), QString());
    QPointer<CreateCardFrm> next = open();
    QCOMPARE(next.data(), w.data());
    QCOMPARE(next->NewEditor1->getBackData(), QString());
    QVERIFY(!QGuiApplication::overrideCursor());

    // Deleted while its picture is made.
    QGuiApplication::clipboard()->setImage(picture);
    next->NewEditor1->pasteOnBack();
    QVERIFY(next->NewEditor1->picturesPending());
    delete next.data();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_CreateCard::saveTakesAPictureStillBeingMade() {
    installClipboard();
    // Saved while its picture is still being made: the card waits for it and lists its file.
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QPointer<CreateCardFrm> w = open(QStringLiteral("lake"), QString(), m_nouns);
    QTRY_VERIFY(w->CreateCard->Enabled());
    QGuiApplication::clipboard()->setImage(picture);
    w->NewEditor1->FocusBackElement();
    w->NewEditor1->pasteOnBack();
    QVERIFY(w->NewEditor1->picturesPending());
    answerMenu(2);
    w->CreateCard_Click();
    QTRY_VERIFY(!w);
    platform::Recordset row = rows(QStringLiteral("Card_Front_Plain_Text='lake'"));
    QCOMPARE(row.recordCount(), 1);
    const QString files = row.value("Card_Files").toString();
    QVERIFY2(files.endsWith(QStringLiteral(".jpg")) && !files.contains('|'),
             qPrintable(files + " / " + row.value("Card_Back").toString()));
    QVERIFY(row.value("Card_Back").toString().contains(QStringLiteral("./J/") + files));
    QCOMPARE(QImage(BaseMod::MediaFolder + files).size(), picture.size());
    QVERIFY(SavedMediaFiles.Exists(files));
}

QTEST_MAIN(tst_CreateCard)
#include "tst_createcard.moc"
