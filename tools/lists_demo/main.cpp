// lists_demo <data folder> [rtl]: the card-set list of a data folder's ConfigDB.db (seed one with
// tools/seed_cards) as the main window shows it, as the card-set picker shows it, and the language
// list of lang.db, with buttons for the rank moves, the card list of the largest card set as the
// card-set browser shows it (Ctrl+A and its button select all), and a line that names each event.
// The user's settings store is not touched: a private one is used for the run.

#include "browse/BrowseSetListCtl.h"
#include "browse/CardSetsList.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "store/LanguageDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// kind becomes the list's ListType. Kind 2 gets one set of colours and font size 16, and every
// other kind gets another set with font size 14.
CardSetsList* MakeList(int kind, QWidget* parent) {
    auto* list = new CardSetsList(parent);
    const bool main = kind == 2;
    list->ReadProperties(PropertyBag(QVariantMap{{"ListType", kind},
                                                 {"CheckedColor", main ? qint32(0x8000000F) : 0xFF0000},
                                                 {"CheckedFontColor", main ? 0 : 0xFFFFFF},
                                                 {"FontSize", main ? 16 : 14},
                                                 {"BackColor", main ? 0xFFFFFF : 0xF0F0F0}}));
    list->setMinimumSize(280, 200);
    return list;
}

// As the main window fills its list: the sets, then each set's has-work flag.
void FillMainList(CardSetsList* list) {
    // The wait indicator is shown again before the per-set status pass and hidden only after it.
    list->ShowWaitingGIF();
    list->ReloadSets();
    list->AfterLoading();
    list->ShowWaitingGIF();
    // The loop checks only eof(), so with an empty CardSets table no item gets a status.
    platform::Recordset ids = NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT ID FROM [CardSets]"));
    for (; !ids.eof(); ids.moveNext()) {
        const qint32 id = ids.value(0).toInt();
        // Each set's has-work status goes to the item whose value equals that set's ID.
        list->UpdateSuspended4ItemByValue(id, NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(id));
    }
    list->HideWaitingGIF();
}

// The card-set browser's list of the card set with the most cards.
BrowseSetListCtl* MakeCardList(QWidget* parent) {
    auto* list = new BrowseSetListCtl(parent);
    list->ReadProperties(PropertyBag(QVariantMap{{"ListType", 1},
                                                 {"CheckedColor", 0xFF0000},
                                                 {"CheckedFontColor", 0xFFFFFF},
                                                 {"FontSize", 14},
                                                 {"BackColor", 0xFFFFFF}}));
    list->setMinimumSize(280, 200);
    return list;
}

// Cards are grouped by set and the set with the most rows is taken: sets 3 with 40 cards and 7
// with 12 give 3. Ties go to whichever row the database returns first. The result is -1 when the
// recordset is invalid or holds no rows.
qint32 LargestCardSet() {
    platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
        QStringLiteral("SELECT CardSetID FROM [Table1] GROUP BY CardSetID ORDER BY count(*) DESC LIMIT 1"));
    return rs.isValid() && !rs.eof() ? rs.value(0).toInt() : -1;
}

// The executable's own folder wins when it holds lang.db; otherwise the build's
// MNEMORA_PROGRAM_DIR is used. Both results end in a slash because callers append file names
// directly.
QString ProgramFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (QFileInfo::exists(beside + QStringLiteral("lang.db")))
        return beside;
    return QStringLiteral(MNEMORA_PROGRAM_DIR) + QLatin1Char('/');
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument must be an existing folder, otherwise the program exits with 2 before
    // anything else is set up.
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "usage: lists_demo <data folder> [rtl]\n");
        return 2;
    }
    // "rtl": as with the Arabic display language.
    if (argc > 2 && qstrcmp(argv[2], "rtl") == 0) {
        // Both the program's own right-to-left flag and Qt's layout direction are set, so the
        // lists and the Qt layouts mirror together.
        BaseMod::RightToLeft = true;
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // The temporary folder and the settings file inside it are removed when main returns.
    QTemporaryDir privateSettings;
    platform::SetSettingsFile(privateSettings.path() + QStringLiteral("/Mnemora.ini"));
    // This setting is written only into the private file, so the user's own settings keep their
    // value.
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), QStringLiteral("No"));
    // The data path is made absolute with a trailing slash and is set before the list and config
    // connections below are opened.
    BaseMod::SetDataPath(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/'));
    NewDBFunctionsMod::ConnectListsRS();
    BaseMod::AppFolder = ProgramFolder();
    StringMod::ConnectTovConfigDB();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Card-set lists"));
    auto* columns = new QHBoxLayout;
    auto* events = new QLabel(QStringLiteral("Events appear here."));
    // Each column gets a title label, the list with stretch 1 and an optional widget below it.
    // Every list signal is wired to a line of text that names the event.
    auto column = [&](const QString& title, CardSetsList* list, QWidget* below = nullptr) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(title));
        box->addWidget(list, 1);
        if (below)
            box->addWidget(below);
        // The main list's large captions get the most room.
        columns->addLayout(box, list->ListType() == 2 ? 3 : 2);
        // The selected ID and name are read when the signal fires, so the event line shows the
        // selection after the click.
        auto report = [events, list, title](const char* name) {
            events->setText(QStringLiteral("%1: %2 (selected: %3 \"%4\")")
                                .arg(title, QLatin1String(name))
                                .arg(list->getSelectedICardSetID)
                                .arg(list->getSelectedCardSetName));
        };
        // Using the list as the connection context disconnects these lambdas if the list is
        // destroyed.
        QObject::connect(list, &CardSetsList::Click, list, [=] { report("Click"); });
        QObject::connect(list, &CardSetsList::DblClick, list, [=] { report("DblClick"); });
        QObject::connect(list, &CardSetsList::RightClick, list, [=] { report("RightClick"); });
        QObject::connect(list, &CardSetsList::SettingClick, list, [=] { report("SettingClick"); });
        QObject::connect(list, &CardSetsList::DeleteButton, list, [=] { report("DeleteButton"); });
        QObject::connect(list, &CardSetsList::ListChanged, list, [=] { report("ListChanged"); });
        QObject::connect(list, &CardSetsList::DataDropped, list, [=] { report("DataDropped"); });
    };

    CardSetsList* main = MakeList(2, &window);
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* up = new QPushButton(QStringLiteral("Move up"));
    auto* down = new QPushButton(QStringLiteral("Move down"));
    buttonRow->addWidget(up);
    buttonRow->addWidget(down);
    // The rank-move buttons act only on the main list.
    QObject::connect(up, &QPushButton::clicked, main, &CardSetsList::MoveCardSetUp);
    QObject::connect(down, &QPushButton::clicked, main, &CardSetsList::MoveCardSetDown);
    column(QStringLiteral("Main window (ListType 2)"), main, buttons);
    CardSetsList* picker = MakeList(3, &window);
    column(QStringLiteral("Card-set picker (ListType 3)"), picker);
    CardSetsList* languages = MakeList(0, &window);
    column(QStringLiteral("Languages (ListType 0)"), languages);

    BrowseSetListCtl* cards = MakeCardList(&window);
    auto* selectAll = new QPushButton(QStringLiteral("Select all"));
    {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QStringLiteral("Card list (ListType 1)")));
        box->addWidget(cards, 1);
        box->addWidget(selectAll);
        // The card list gets the same weight, 3, as the main list.
        columns->addLayout(box, 3);
        auto report = [events, cards](const char* name) {
            // The multi-selection arrives as comma-separated IDs. SkipEmptyParts makes "12,15,"
            // count 2 with first ID 12, and an empty string count 0, which shows "-".
            const QStringList ids = cards->getMultiSelectedItems.split(u',', Qt::SkipEmptyParts);
            events->setText(
                QStringLiteral("Card list: %1 (%2 of %3 cards selected, first %4, text \"%5\", card set %6)")
                    .arg(QLatin1String(name))
                    .arg(ids.size())
                    .arg(cards->ListCount())
                    .arg(ids.value(0, QStringLiteral("-")), cards->getSelectedItemText)
                    .arg(cards->getSelectedItemCardSetID));
        };
        QObject::connect(cards, &BrowseSetListCtl::Click, cards, [=] { report("Click"); });
        QObject::connect(cards, &BrowseSetListCtl::DblClick, cards, [=] { report("DblClick"); });
        QObject::connect(cards, &BrowseSetListCtl::RightClick, cards, [=] { report("RightClick"); });
        QObject::connect(cards, &BrowseSetListCtl::DeleteButton, cards, [=] { report("DeleteButton"); });
        QObject::connect(cards, &BrowseSetListCtl::ListChanged, cards, [=] { report("ListChanged"); });
        // As the card-set browser answers Ctrl+A.
        auto all = [=] {
            cards->selectAll();
            report("selectAll");
        };
        QObject::connect(cards, &BrowseSetListCtl::SelectAllPressed, cards, all);
        QObject::connect(selectAll, &QPushButton::clicked, cards, all);
    }

    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(columns, 1);
    layout->addWidget(events);
    window.resize(1500, 640);
    window.show();

    // A card database that did not open only raises a warning; the lists are still filled.
    if (NewDBFunctionsMod::CardDatabaseStatus() != NewDBFunctionsMod::CardDatabaseState::Open)
        QMessageBox::warning(&window, QStringLiteral("Mnemora"), NewDBFunctionsMod::CardDatabaseErrorMessage());
    FillMainList(main);
    main->GotoFirst();
    picker->ReloadSets();
    languages->Clear();
    languages->ShowWaitingGIF();
    // The language list is cleared, fed from the language-names recordset, and then loses the item
    // whose value is 1.
    languages->SetRSOnlyForSelectLangType(StringMod::LanguageNamesRs);
    languages->RemoveElementByValue(1);
    // When LargestCardSet returns -1, the query asks for cards of set -1.
    cards->InitiateRS(QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                                     "WHERE CardSetID=%1 ORDER BY ID ASC")
                          .arg(LargestCardSet()));
    cards->GotoFirst();

    const int result = app.exec();
    // The connections are closed after the event loop ends, languages first and then the lists.
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
    return result;
}
