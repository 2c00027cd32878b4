#include "browse/BrowseSetListCtl.h"
#include "browse/SearchCardInputFrm.h"
#include "controls/ControlHooks.h"
#include "controls/HtmlTextBox.h"
#include "controls/ListCMD.h"
#include "controls/NewCMD.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/Twips.h"
#include "store/CardSets.h"
#include "store/NewCards.h"
#include "store/card.h"
#include "tests/controls/ModalDriver.h"
#include "tests/store/CardStoreFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using namespace testsupport;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

qint32 AddCard(qint32 set, const QString& front, bool suspended = false) {
    platform::Command insert = db().createCommand(
        QStringLiteral("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, SuspendedCard, others, Addition_Date, "
                       "xAttemptNumber) VALUES (?,?,?,'','202401011200',0)"));
    insert.bindInt32(1, set);
    insert.bindText(2, front);
    insert.bindInt32(3, suspended ? 1 : 0);
    if (!insert.execute())
        qFatal("seeding failed: %s", qPrintable(db().lastError()));
    return qint32(db().lastInsertId());
}

// Types text key by key, letters outside ASCII too.
void TypeKeys(QWidget* input, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(input, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Two card sets whose fronts share words, and what the window hands to the hooks.
struct SearchFixture {
    CardDatabaseStore store;
    qint32 animals = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Animals"));
    qint32 words = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Words"));
    QHash<QString, qint32> ids;
    QStringList opened;  // "front editing" of each card the window opened
    QStringList created; // "front|back|set" of each create-card request
    QStringList looked;  // texts handed to the language tools
    QPointer<SearchCardInputFrm> window;

    SearchFixture() {
        for (const char* front : {"bobcat", "cat", "cats", "dog", "a_b"})
            ids[front] = AddCard(animals, front, QLatin1String(front) == QLatin1String("cats"));
        for (const char* front : {"Dog", "don't", "axb", "50% off"})
            ids[front] = AddCard(words, front);
        ControlHooks::Handlers& hooks = ControlHooks::handlers();
        hooks.OpenDisplayCardFrm = [this](std::shared_ptr<card> c, bool editing) {
            opened << QStringLiteral("%1 %2").arg(c->Card_Front_Plain_Text).arg(editing);
        };
        hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
            created << QStringLiteral("%1|%2|%3").arg(front, back).arg(set);
        };
        hooks.OpenLanguageToolsFrm = [this](const QString& text) { looked << text; };
    }
    ~SearchFixture() {
        ControlHooks::handlers() = ControlHooks::Handlers();
        delete window.data();
    }

    // Opens the window as the quick command does, preset with the word and its rows, without waiting in it.
    SearchCardInputFrm* open(const QString& word = QString()) {
        window = new SearchCardInputFrm;
        window->searchWord = word;
        window->Form_Load();
        window->MyList1->InitiateRS(NewDBFunctionsMod::SearchCardsByFrontText(word));
        window->MyList1->RefreshItAfterRemove();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("window not active");
        return window;
    }
    QLineEdit* box() const { return window->searchDBtxt->input(); }
    void type(const QString& text) {
        box()->selectAll();
        QTest::keyClick(box(), Qt::Key_Delete);
        TypeKeys(box(), text);
    }
    void search(const QString& text, bool whole = true) {
        window->Check1->setChecked(whole);
        type(text);
        QTest::keyClick(box(), Qt::Key_Return);
    }
    // The fronts the result list holds, in list order.
    QStringList results() const {
        QStringList fronts;
        BrowseSetListCtl* list = window->MyList1;
        for (int i = 0; i < list->PoolSize() && i < list->ListCount(); ++i)
            fronts << list->Row(i)->Caption();
        return fronts;
    }
    bool panelShown() const {
        return window->InfoLbl->isVisible() && window->AddNewWordCmd->isVisible() && window->LangToolsCMD->isVisible();
    }
};

} // namespace

class tst_SearchWindow : public QObject {
    Q_OBJECT
private slots:
    void statements();
    void ranking_data();
    void ranking();
    void oneMatchOpensItsCard();
    void noMatchShowsThePanel();
    void severalMatchesNameTheSelectedSet();
    void typingHidesTheResults();
    void keys();
    void widthSnapsBack();
    void panelButtonsPassTheTextAsTyped();
    void openerHandsOverItsRows();
    void badInput();
};

void tst_SearchWindow::statements() {
    QCOMPARE(SearchCardInputFrm::SearchStatement(QStringLiteral("don''t"), true),
             QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                            "Card_Front_Plain_Text Like'don''t'  ORDER BY CASE WHEN Card_Front_Plain_Text like "
                            "'don''t' THEN 1 WHEN Card_Front_Plain_Text like 'don''t%' THEN 2 ELSE 3 END"));
    QCOMPARE(SearchCardInputFrm::SearchStatement(QStringLiteral("don''t"), false),
             QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                            "Card_Front_Plain_Text Like '%don''t%'  ORDER BY CASE WHEN Card_Front_Plain_Text like "
                            "'don''t' THEN 1 WHEN Card_Front_Plain_Text like 'don''t%' THEN 2 ELSE 3 END"));
    // The window searches with the text quoted and trimmed, and keeps that form.
    SearchFixture f;
    f.open();
    f.search(QStringLiteral(" don't "));
    QCOMPARE(f.window->searchWord, QStringLiteral("don''t"));
    QCOMPARE(f.opened, QStringList{QStringLiteral("don't 0")});
}

void tst_SearchWindow::ranking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QStringList>("fronts");
    QTest::newRow("contains, ranked") << "cat" << false << QStringList{"cat", "cats", "bobcat"};
    QTest::newRow("whole, any letter case") << "dog" << true << QStringList{"dog", "Dog"};
    QTest::newRow("underscore is a wildcard") << "a_b" << true << QStringList{"a_b", "axb"};
    QTest::newRow("percent is a wildcard") << "%o%" << true << QStringList{"bobcat", "dog", "don't", "50% off", "Dog"};
}

void tst_SearchWindow::ranking() {
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(QStringList, fronts);
    SearchFixture f;
    f.open();
    f.search(text, whole);
    QStringList got = f.results();
    if (text.startsWith(QLatin1Char('%'))) {
        // One rank: the database's order.
        got.sort();
        fronts.sort();
    }
    QCOMPARE(got, fronts);
}

void tst_SearchWindow::oneMatchOpensItsCard() {
    SearchFixture f;
    f.open();
    // "cat" whole: not "cats" nor "bobcat". A suspended card is found too.
    f.search(QStringLiteral("cat"));
    QCOMPARE(f.opened, QStringList{QStringLiteral("cat 0")});
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(QDialog::Accepted));

    f.open();
    f.search(QStringLiteral("cats"));
    QCOMPARE(f.opened.last(), QStringLiteral("cats 0"));
    QVERIFY(!f.window->isVisible());
}

void tst_SearchWindow::noMatchShowsThePanel() {
    SearchFixture f;
    f.open();
    QCOMPARE(f.window->height(), ToPixelsY(SearchCardInputFrm::LowHeight));
    QVERIFY(!f.panelShown());
    f.search(QStringLiteral("zebra"));
    QVERIFY(f.panelShown());
    QVERIFY(!f.window->MyList1->isVisible());
    QVERIFY(!f.window->CardSetNameLBL->isVisible());
    QCOMPARE(f.window->InfoLbl->Caption(), QStringLiteral("No cards match your search"));
    QTRY_COMPARE(f.window->height(), ToPixelsY(SearchCardInputFrm::SearchHeight));
    // The two buttons sit either side of the centre line, inside the window.
    const int centre = f.window->width() / 2;
    QVERIFY(f.window->AddNewWordCmd->geometry().right() < centre);
    QVERIFY(qAbs(f.window->LangToolsCMD->x() - centre) <= 1);
    QVERIFY(f.window->isVisible());
    QVERIFY(f.opened.isEmpty());
}

void tst_SearchWindow::severalMatchesNameTheSelectedSet() {
    SearchFixture f;
    f.open();
    // A window already taller than the search height keeps its height.
    f.window->resize(f.window->width(), ToPixelsY(6000));
    QTRY_COMPARE(f.window->height(), ToPixelsY(6000));
    f.search(QStringLiteral("dog"));
    QCOMPARE(f.results(), (QStringList{"dog", "Dog"}));
    BrowseSetListCtl* list = f.window->MyList1;
    QVERIFY(list->isVisible());
    QCOMPARE(list->getMultiSelectedItems, QString::number(f.ids["dog"]));
    QCOMPARE(f.window->CardSetNameLBL->Caption(), QStringLiteral("Animals"));
    QVERIFY(f.window->CardSetNameLBL->isVisible());
    QVERIFY(!f.panelShown());
    QCOMPARE(f.window->height(), ToPixelsY(6000));
    // The name line sits at the bottom, the list fills the space above it.
    QVERIFY(qAbs(f.window->CardSetNameLBL->geometry().bottom() + 1 + ToPixelsY(60) - f.window->height()) <= 1);
    QVERIFY(qAbs(list->geometry().bottom() + 1 - f.window->CardSetNameLBL->y()) <= 1);

    // Selecting the other row names its set; a double-click opens it and closes the window.
    QTest::mouseClick(list->Row(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.window->CardSetNameLBL->Caption(), QStringLiteral("Words"));
    QTest::mouseDClick(list->Row(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.opened, QStringList{QStringLiteral("Dog 0")});
    QVERIFY(!f.window->isVisible());

    // Enter in the list opens the selected row rather than searching again.
    f.open();
    f.search(QStringLiteral("dog"));
    f.window->MyList1->setFocus();
    QTest::keyClick(f.window->MyList1, Qt::Key_Down);
    QTest::keyClick(f.window->MyList1, Qt::Key_Return);
    QCOMPARE(f.opened.last(), QStringLiteral("Dog 0"));
    QVERIFY(!f.window->isVisible());
}

void tst_SearchWindow::typingHidesTheResults() {
    SearchFixture f;
    f.open();
    f.search(QStringLiteral("dog"));
    const int height = f.window->height();
    QTest::keyClick(f.box(), Qt::Key_S);
    QVERIFY(!f.window->MyList1->isVisible());
    QCOMPARE(f.window->CardSetNameLBL->Caption(), QString());
    f.search(QStringLiteral("zebra"));
    QVERIFY(f.panelShown());
    QTest::keyClick(f.box(), Qt::Key_S);
    QVERIFY(!f.panelShown());
    QCOMPARE(f.window->height(), height);
}

void tst_SearchWindow::keys() {
    SearchFixture f;
    f.open(); // no word, no rows: nothing but the search row
    QVERIFY(!f.panelShown());
    QVERIFY(!f.window->MyList1->isVisible());
    QVERIFY(f.box()->hasFocus());
    QCOMPARE(f.window->height(), ToPixelsY(SearchCardInputFrm::LowHeight));

    // A text of blanks does nothing, by Enter or by the button.
    f.type(QStringLiteral("   "));
    QTest::keyClick(f.box(), Qt::Key_Return);
    QTest::mouseClick(f.window->SearchCmd, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!f.panelShown());
    QVERIFY(!f.window->MyList1->isVisible());
    QCOMPARE(f.window->height(), ToPixelsY(SearchCardInputFrm::LowHeight));

    // At window level (the focus on the check box) Enter with Ctrl or Shift, or one that went down
    // elsewhere, does not search; Enter alone does.
    f.type(QStringLiteral("zebra"));
    f.window->Check1->setFocus();
    QTest::keyClick(f.window->Check1, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(f.window->Check1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyRelease(f.window->Check1, Qt::Key_Return);
    QTest::keyRelease(f.box(), Qt::Key_Return);
    QVERIFY(!f.panelShown());
    QTest::keyClick(f.window->Check1, Qt::Key_Return);
    QVERIFY(f.panelShown());
    QVERIFY(f.window->isVisible());
    // The search button searches too.
    f.type(QStringLiteral("dog"));
    QTest::mouseClick(f.window->SearchCmd, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.results().size(), 2);

    // Escape closes from the box (at once) and from the window (at its release).
    QTest::keyPress(f.box(), Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
    QTest::keyRelease(f.box(), Qt::Key_Escape);
    f.open();
    QTest::keyClick(f.window->Check1, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(f.window->isVisible());
    QTest::keyClick(f.window->Check1, Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.opened.isEmpty() && f.created.isEmpty() && f.looked.isEmpty());
}

void tst_SearchWindow::widthSnapsBack() {
    SearchFixture f;
    f.open();
    QCOMPARE(f.window->width(), ToPixelsX(SearchCardInputFrm::LeastWidth));
    f.window->resize(200, f.window->height());
    QTRY_COMPARE(f.window->width(), ToPixelsX(SearchCardInputFrm::LeastWidth));
    f.window->resize(ToPixelsX(12000), f.window->height());
    QTRY_COMPARE(f.window->width(), ToPixelsX(12000));
    // The box and the button follow the width.
    QVERIFY(qAbs(f.window->SearchCmd->geometry().right() + 1 - f.window->width()) <= 1);
    QVERIFY(qAbs(f.window->searchDBtxt->geometry().right() + 1 - f.window->SearchCmd->x()) <= 1);
}

void tst_SearchWindow::panelButtonsPassTheTextAsTyped() {
    SearchFixture f;
    f.open();
    f.search(QStringLiteral("  zebra crossing "));
    QVERIFY(f.panelShown());
    QTest::mouseClick(f.window->AddNewWordCmd, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.created, QStringList{QStringLiteral("  zebra crossing ||-1")});
    QVERIFY(!f.window->isVisible());

    f.open(QStringLiteral("zebra"));
    // The opener's word without rows: the panel at once, for the box's text.
    QVERIFY(f.panelShown());
    QCOMPARE(f.window->searchDBtxt->Text(), QStringLiteral("zebra"));
    QTest::mouseClick(f.window->LangToolsCMD, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.looked, QStringList{QStringLiteral("zebra")});
    QVERIFY(!f.window->isVisible());
}

void tst_SearchWindow::openerHandsOverItsRows() {
    SearchFixture f;
    // Through the hook, modal, as Ctrl+F opens it.
    ControlHooks::handlers().ShowSearchCardInputFrm = [](const QString& word, const platform::Recordset& rows) {
        SearchCardInputFrm::Show(nullptr, word, rows);
    };
    QStringList seen;
    QPointer<SearchCardInputFrm> shown;
    ModalDriver driver({[&](QWidget* w) {
        auto* window = qobject_cast<SearchCardInputFrm*>(w);
        if (!window || !window->isActiveWindow())
            return false;
        shown = window;
        seen << window->searchDBtxt->Text() << QString::number(window->MyList1->ListCount())
             << (window->MyList1->hasFocus() ? QStringLiteral("list focused") : QStringLiteral("no focus"))
             << QString::number(window->height() == ToPixelsY(SearchCardInputFrm::LowHeight));
        QTest::keyClick(window->searchDBtxt->input(), Qt::Key_Escape);
        return true;
    }});
    ControlHooks::handlers().ShowSearchCardInputFrm(QStringLiteral(" dog "),
                                                    NewDBFunctionsMod::SearchCardsByFrontText(QStringLiteral("dog")));
    // The rows are handed over but lie below the low window's edge.
    QCOMPARE(seen, (QStringList{"dog", "2", "list focused", "1"}));
    // Each opening builds a new window: this one is gone.
    QTRY_VERIFY(!shown);
}

void tst_SearchWindow::badInput() {
    SearchFixture f;
    for (const QString& text :
         {QStringLiteral("it's \"quoted\""), QStringLiteral("back\\slash"), QStringLiteral("\u0643\u0644\u0628"),
          QStringLiteral("') OR 1=1 --"), QString(255, QLatin1Char('q'))}) {
        f.open();
        for (bool whole : {false, true}) {
            f.search(text, whole);
            QVERIFY2(f.panelShown(), qPrintable(text));
        }
    }
    // A percent sign is a wildcard, never a way out of the literal.
    f.open();
    f.search(QStringLiteral("50%"));
    QCOMPARE(f.opened, QStringList{QStringLiteral("50% off 0")});

    // With the card database closed the window stays usable and empty.
    NewDBFunctionsMod::CloseListsRS();
    f.open();
    f.search(QStringLiteral("dog"));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->MyList1->ListCount(), 0);
    f.type(QStringLiteral("cat"));
    QVERIFY(!f.window->MyList1->isVisible());
}

QTEST_MAIN(tst_SearchWindow)
#include "tst_searchwindow.moc"
