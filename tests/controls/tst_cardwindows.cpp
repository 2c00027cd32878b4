// The form helpers that find, focus, validate, take over and warn about the card windows open beside the
// main window, with plain windows that implement the two card-window interfaces.

#include "controls/CreateCardWindow.h"
#include "controls/DisplayCardWindow.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "store/card.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QtTest>
#include <memory>

namespace {

// A preview window: card -1 shows none. Its notice anchor is a child; its close is noted.
class PreviewWindow : public QWidget, public DisplayCardWindow {
public:
    // A top-level window owned by owner, so deleting the main window deletes it; the left edge
    // shifts by 20 px per card ID. The anchor is a 10 px child at the bottom-left returned as the
    // notice target.
    PreviewWindow(QWidget* owner, qint32 cardId, const QString& front = {}, const QString& back = {})
        : QWidget(owner, Qt::Window), m_cardId(cardId), m_front(front), m_back(back), m_anchor(new QWidget(this)) {
        setObjectName(QStringLiteral("DisplayCardFrm"));
        setWindowTitle(QStringLiteral("card %1").arg(cardId));
        setGeometry(50 + 20 * cardId, 50, 240, 160);
        m_anchor->setGeometry(0, 150, 10, 10);
    }
    // Replaces an empty or spaces-only front with "stored front" and counts each call.
    void ValidateCardFront() override {
        if (m_front.trimmed().isEmpty())
            m_front = QStringLiteral("stored front");
        ++validated;
    }
    qint32 Card2EditID() const override { return m_cardId; }
    QString EditorFrontData() override { return m_front; }
    QString EditorBackData() override { return m_back; }
    QWidget* notificationLBL() override { return m_anchor; }

    int validated = 0;
    bool closed = false;

protected:
    // The flag lets tests tell a window that was closed from one that was only hidden.
    void closeEvent(QCloseEvent* event) override {
        closed = true;
        QWidget::closeEvent(event);
    }

private:
    qint32 m_cardId;
    QString m_front, m_back;
    QWidget* m_anchor;
};

class CreateWindow : public QWidget, public CreateCardWindow {
public:
    // Fixed answers: whether input exists, and the front it was opened for. The window is never
    // shown unless a test shows it.
    CreateWindow(QWidget* owner, const QString& front, bool input)
        : QWidget(owner, Qt::Window), m_front(front), m_input(input) {
        setObjectName(QStringLiteral("CreateCardFrm"));
        setGeometry(10, 10, 200, 120);
    }
    bool UserInputsExists() override { return m_input; }
    QString PreSearchedCardFront() const override { return m_front; }

private:
    QString m_front;
    bool m_input;
};

} // namespace

class tst_CardWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previewWindowsByCardId();
    void takeOverIntoTheStudyCard();
    void warnBringsTheWindowForward();
    void validateAndCanClose();

private:
    std::unique_ptr<QWidget> m_main;
};

// Every card window is parented to this main window, and the helpers are pointed at it through
// FormsModule::MainWindow.
void tst_CardWindows::init() {
    m_main = std::make_unique<QWidget>();
    m_main->setObjectName(QStringLiteral("IntroFrm"));
    m_main->setGeometry(0, 0, 600, 400);
    m_main->show();
    FormsModule::MainWindow = m_main.get();
}

void tst_CardWindows::cleanup() {
    // Deleting the main window also deletes every card window parented to it.
    m_main.reset();
    FormsModule::MainWindow = nullptr;
}

void tst_CardWindows::previewWindowsByCardId() {
    QVERIFY(!FormsModule::IsDisplayCardFrmOpen());
    auto* none = new PreviewWindow(m_main.get(), -1);
    auto* seven = new PreviewWindow(m_main.get(), 7);
    auto* nine = new PreviewWindow(m_main.get(), 9);
    for (QWidget* w : {static_cast<QWidget*>(none), static_cast<QWidget*>(seven), static_cast<QWidget*>(nine)})
        w->show();
    QVERIFY(QTest::qWaitForWindowExposed(nine));
    QVERIFY(FormsModule::IsDisplayCardFrmOpen());

    // A match must activate the window showing that card.
    QVERIFY(FormsModule::FocusDisplayCardFrmByCardID(7));
    QTRY_COMPARE(QApplication::activeWindow(), seven);
    QVERIFY(FormsModule::FocusDisplayCardFrmByCardID(9));
    QTRY_COMPARE(QApplication::activeWindow(), nine);
    // A window that shows no card never matches, not even the "no card" ID.
    QVERIFY(!FormsModule::FocusDisplayCardFrmByCardID(-1));
    QVERIFY(!FormsModule::FocusDisplayCardFrmByCardID(8));
    // Failed lookups leave the last activated window active.
    QCOMPARE(QApplication::activeWindow(), nine);

    // A window closed while the search lets events run is skipped, never touched.
    QTimer::singleShot(0, seven, [seven] { delete seven; });
    QVERIFY(!FormsModule::FocusDisplayCardFrmByCardID(7));
}

void tst_CardWindows::takeOverIntoTheStudyCard() {
    auto* other = new PreviewWindow(m_main.get(), 3, QStringLiteral("other"), QStringLiteral("<b>x</b>"));
    QPointer<PreviewWindow> shown =
        new PreviewWindow(m_main.get(), 4, QStringLiteral("edited front"), QStringLiteral("<p>edited back</p>"));
    other->show();
    shown->show();
    card studyCard;
    studyCard.CardID = 4;
    studyCard.Card_Front_Plain_Text = QStringLiteral("old");
    studyCard.Card_Back = QStringLiteral("old back");

    // With no window for card 5, the study card must stay unchanged.
    QVERIFY(!FormsModule::ApplyDisplayCardFrmToStudyCard(5, studyCard));
    QCOMPARE(studyCard.Card_Front_Plain_Text, QStringLiteral("old"));
    // The window for card 4 gives its front and back to the study card and is closed; QPointer
    // keeps the check valid if closing deletes it, and window 3 stays open.
    QVERIFY(FormsModule::ApplyDisplayCardFrmToStudyCard(4, studyCard));
    QCOMPARE(studyCard.Card_Front_Plain_Text, QStringLiteral("edited front"));
    QCOMPARE(studyCard.Card_Back, QStringLiteral("<p>edited back</p>"));
    QVERIFY(shown && shown->closed && !shown->isVisible());
    QVERIFY(!other->closed && other->isVisible());
}

void tst_CardWindows::warnBringsTheWindowForward() {
    auto* first = new PreviewWindow(m_main.get(), 11);
    auto* second = new PreviewWindow(m_main.get(), 12);
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    // The minimized window must be restored, activated and followed by the tip message; cancelshow
    // hides the tip again.
    first->showMinimized();
    QVERIFY(!FormsModule::WarnDisplayCardFrmOpen(13));
    QVERIFY(FormsModule::WarnDisplayCardFrmOpen(11));
    QTRY_VERIFY(!first->isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), first);
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QVERIFY(HelpFrm::instance()->tipText().contains(QStringLiteral("Please close this card to continue.")));
    HelpFrm::instance()->cancelshow();
}

void tst_CardWindows::validateAndCanClose() {
    auto* emptied = new PreviewWindow(m_main.get(), 1, QStringLiteral("  "));
    auto* kept = new PreviewWindow(m_main.get(), 2, QStringLiteral("own front"));
    // Both windows are validated although neither is shown; only the blank front is replaced.
    FormsModule::ValidateDisplayedCardFronts();
    QCOMPARE(emptied->validated, 1);
    QCOMPARE(kept->validated, 1);
    QCOMPARE(emptied->EditorFrontData(), QStringLiteral("stored front"));
    QCOMPARE(kept->EditorFrontData(), QStringLiteral("own front"));

    auto* clean = new CreateWindow(m_main.get(), QStringLiteral("a"), false);
    clean->show();
    // A create window without input lets the program close.
    QVERIFY(FormsModule::CreateCardFrmsCanClose());
    // A hidden window with input keeps the program open, and stays where it is.
    auto* hidden = new CreateWindow(m_main.get(), QStringLiteral("b"), true);
    hidden->move(3, 4);
    QVERIFY(!FormsModule::CreateCardFrmsCanClose());
    QCOMPARE(hidden->pos(), QPoint(3, 4));
    QVERIFY(!hidden->isVisible());
    // A visible one with input is centred and focused.
    delete hidden;
    auto* typed = new CreateWindow(m_main.get(), QStringLiteral("c"), true);
    typed->setWindowFlag(Qt::FramelessWindowHint);
    typed->show();
    QVERIFY(QTest::qWaitForWindowExposed(typed));
    QVERIFY(!FormsModule::CreateCardFrmsCanClose());
    QTRY_COMPARE(typed->frameGeometry().center(), typed->screen()->geometry().center());
    QTRY_COMPARE(QApplication::activeWindow(), typed);
}

QTEST_MAIN(tst_CardWindows)
#include "tst_cardwindows.moc"
