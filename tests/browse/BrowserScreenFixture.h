#pragma once

// The card-set browser screen over a keyed card database in a temporary folder, with a fixed clock,
// inside a host that stands for the main window (its close requests are counted) and with the windows
// it opens through the hooks recorded.

#include "browse/BrowseSetListCtl.h"
#include "browse/CardSetBrowserCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/ListCMD.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "store/card.h"
#include "study/BrowseCardBackCtl.h"
#include "study/BrowserBackViewer.h"
#include "tests/store/CardStoreFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace browsertest {

// Sunday 10 March 2024, 12:00.
inline const QDateTime kNow(QDate(2024, 3, 10), QTime(12, 0));

inline QString day(int offset) {
    return kNow.date().addDays(offset).toString("yyyyMMdd");
}

inline platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

// The real back viewer, noting every back the screen hands it; a viewer made never to report its page
// loaded stands for a page that does not come.
class NotingViewer : public BrowserBackViewer {
public:
    using BrowserBackViewer::BrowserBackViewer;
    QStringList backs;
    bool neverLoads = false;
    bool refuse = false; // stands for a page that does not take the back (busy, or not answering)

    bool loaded() const override { return !neverLoads && BrowserBackViewer::loaded(); }
    bool setBackData(const QString& html) override {
        backs << html;
        return !refuse && BrowserBackViewer::setBackData(html);
    }
    // The back as the viewer's page holds it.
    QString shown() { return control()->getBackData(); }
};

struct BrowserFixture {
    testsupport::CardDatabaseStore store;
    testsupport::FixedClock clock{kNow};
    qint32 set = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Verbs"));
    qint32 other = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Nouns"));
    QPointer<QWidget> host = new QWidget;
    CardSetBrowserCtl* screen = nullptr;
    QPointer<NotingViewer> viewer;
    int closeRequests = 0;
    QStringList opened;   // "id editing" of each card handed to the preview opener
    QStringList created;  // "front|back|set" of each create-card request
    QStringList searched; // words of the card search
    QStringList looked;   // texts handed to the language tools

    explicit BrowserFixture(bool viewerLoads = true) {
        CardBackViewer::setFactory([this, viewerLoads](QWidget* parent) {
            auto* made = new NotingViewer(parent);
            made->neverLoads = !viewerLoads;
            viewer = made;
            return made;
        });
        ControlHooks::Handlers& hooks = ControlHooks::handlers();
        hooks.CloseMainWindowByUser = [this] { ++closeRequests; };
        hooks.OpenDisplayCardFrm = [this](std::shared_ptr<card> c, bool editing) {
            opened << QStringLiteral("%1 %2").arg(c->CardID).arg(editing);
        };
        hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 id) {
            created << QStringLiteral("%1|%2|%3").arg(front, back).arg(id);
        };
        hooks.HotKeyCtlF = [this](const QString& word) {
            searched << word;
            return false;
        };
        hooks.OpenLanguageToolsFrm = [this](const QString& text) { looked << text; };
        FormsModule::MainWindow = host;
        host->resize(1100, 700);
        screen = new CardSetBrowserCtl(host);
        screen->setGeometry(host->rect());
        host->show();
        host->activateWindow();
        if (!QTest::qWaitForWindowActive(host))
            qWarning("host not active");
        screen->loadControl();
    }
    ~BrowserFixture() {
        delete host.data();
        FormsModule::MainWindow.clear();
        ControlHooks::handlers() = ControlHooks::Handlers();
        CardBackViewer::setFactory(nullptr);
        FormsModule::CurrentCardSet = {};
    }

    // A card of the set: front, back, addition day, rating day and media files.
    static qint32 add(qint32 cardSet, const QString& front, const QString& back = QStringLiteral("<p>back</p>"),
                      const QString& added = day(-5), const QString& rated = QStringLiteral("0"),
                      const QString& files = QString()) {
        platform::Command insert = db().createCommand(
            QStringLiteral("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, Card_Back, Addition_Date, "
                           "Last_Study_Date, Card_Files, SuspendedCard, others, xAttemptNumber) VALUES "
                           "(?,?,?,?,?,?,0,'',0)"));
        insert.bindInt32(1, cardSet);
        insert.bindText(2, front);
        insert.bindText(3, back);
        insert.bindText(4, added);
        insert.bindText(5, rated);
        insert.bindText(6, files);
        if (!insert.execute())
            qFatal("seeding failed: %s", qPrintable(db().lastError()));
        return qint32(db().lastInsertId());
    }
    qint32 add(const QString& front) { return add(set, front); }

    // Opens the screen on a card set as the main window does.
    void open(qint32 cardSet) {
        FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(cardSet);
        screen->setPreCardID(-1);
        screen->setStartupFrmMode(3);
        screen->SetBannerLBL(FormsModule::CurrentCardSet.Name);
        screen->setSelectedCardSetID(FormsModule::CurrentCardSet.ID);
        screen->SelectMode(3);
        screen->show();
    }
    void open() { open(set); }

    BrowseSetListCtl* list() const { return screen->List2; }
    QLineEdit* box() const { return screen->searchDBtxt->input(); }
    // The fronts of the shown rows, top down.
    QStringList fronts() const {
        QStringList out;
        for (int i = 0; i < list()->PoolSize() && i < list()->ListCount(); ++i)
            if (!list()->Row(i)->isHidden())
                out << list()->Row(i)->Caption();
        return out;
    }
    int rowOf(qint32 id) const {
        for (int i = 0; i < list()->PoolSize(); ++i)
            if (!list()->Row(i)->isHidden() && list()->Row(i)->ValueStr() == QString::number(id))
                return i;
        return -1;
    }
    void click(qint32 id, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        const int r = rowOf(id);
        QVERIFY2(r >= 0, "card not shown");
        QTest::mouseClick(list()->Row(r), button, mods, QPoint(5, 5));
    }
    void type(const QString& text) {
        box()->selectAll();
        QTest::keyClick(box(), Qt::Key_Delete);
        QTest::keyClicks(box(), text);
    }
    static bool exists(qint32 id) {
        return db().openRecordset(QStringLiteral("SELECT ID FROM [Table1] WHERE ID=%1").arg(id)).recordCount() == 1;
    }
    static qint32 setOf(qint32 id) {
        platform::Recordset rs =
            db().openRecordset(QStringLiteral("SELECT CardSetID FROM [Table1] WHERE ID=%1").arg(id));
        return rs.recordCount() == 1 && rs.moveFirst() ? rs.value(0).toInt() : 0;
    }
};

inline QString ids(std::initializer_list<qint32> list) {
    QStringList out;
    for (const qint32 id : list)
        out << QString::number(id);
    return out.join(',');
}

} // namespace browsertest
