// browse_dialogs_demo <data folder> [rtl]: a window with the card-set picker in its drop-down kind
// (under a card-set button, as the card windows place it) and in the move dialog's kind, and buttons
// that open the card-set name dialog and the card search window (Ctrl+F too) over the data folder's
// ConfigDB.db (seed one with tools/seed_cards). "Create new card set" asks for a name and creates the
// set; an opened card is named in the line at the bottom. A private settings store is used for the run.

#include "browse/CardSetsList.h"
#include "browse/NewDeckNameFrm.h"
#include "browse/SearchCardInputFrm.h"
#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/cmd.h"
#include "platform/Recordset.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/GraphicsModule.h"
#include "store/NewCards.h"
#include "store/card.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Exits 2 before any setting or database is touched when the first argument is not an existing
    // folder.
    if (argc < 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "usage: browse_dialogs_demo <data folder> [rtl]\n");
        return 2;
    }
    // Only the exact word "rtl" switches direction and display language, and this happens before
    // any widget is built.
    if (argc > 2 && qstrcmp(argv[2], "rtl") == 0) {
        BaseMod::RightToLeft = true;
        GraphicsModule::DisplayLanguage = QStringLiteral("Arabic");
    }
    // The settings file goes into a temporary folder that exists until main returns.
    QTemporaryDir privateSettings;
    platform::SetSettingsFile(privateSettings.path() + QStringLiteral("/Mnemora.ini"));
    // Written to the private store before the lists are connected below, so anything that reads it
    // from then on sees "No".
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), QStringLiteral("No"));
    // The folder is made absolute and given a trailing "/".
    BaseMod::SetDataPath(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/'));
    // Paired with CloseListsRS once the event loop has ended.
    NewDBFunctionsMod::ConnectListsRS();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Picker, name dialog and card search"));
    window.resize(760, 520);
    auto* status = new QLabel(QStringLiteral("Choices and opened cards appear here."), &window);
    status->setGeometry(10, 490, 740, 24);

    // The hooks below capture window and status, which live until main returns, so they stay valid
    // while the event loop runs.
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    hooks.AskNewDeckName = [&window](const QString& caption, const QString& preset) {
        return NewDeckNameFrm::Ask(&window, caption, preset);
    };
    // Asks through the AskNewDeckName hook set just above, so the name dialog opens over window;
    // an empty name gives 0 and no set is created.
    hooks.AddNewDeck = [] {
        const QString name = ControlHooks::AskNewDeckName(QStringLiteral("Create new card set"), QString());
        return name.isEmpty() ? 0 : NewDBFunctionsMod::CreateNewCardSet(name);
    };
    hooks.ShowSearchCardInputFrm = [&window](const QString& word, const platform::Recordset& rows) {
        SearchCardInputFrm::Show(&window, word, rows);
    };
    // Only the card's id and plain front text are shown; the flag is ignored.
    hooks.OpenDisplayCardFrm = [status](std::shared_ptr<card> c, bool) {
        status->setText(QStringLiteral("Opened card %1: %2").arg(c->CardID).arg(c->Card_Front_Plain_Text));
    };
    hooks.OpenCreateCardFrm = [status](const QString& front, const QString&, qint32) {
        status->setText(QStringLiteral("New card for \"%1\"").arg(front));
    };
    hooks.OpenLanguageToolsFrm = [status](const QString& text) {
        status->setText(QStringLiteral("Language tools for \"%1\"").arg(text));
    };

    auto* selectButton = new cmd(&window);
    selectButton->setObjectName(QStringLiteral("SelectListCMD"));
    selectButton->setCaption(QStringLiteral("Select Card Set"));
    selectButton->setBorder(true);
    selectButton->setGeometry(10, 10, 230, 28);
    // The drop-down sits just under the button (button from 10 to 38, list from 40) and stays
    // hidden until a click.
    auto* dropDown = new SelectListCtl(&window);
    dropDown->move(10, 40);
    dropDown->hide();
    // Each click reloads the list before showing it, raises it over its siblings and focuses its
    // list, so leaving it fires LoseFocus and hides it again.
    QObject::connect(selectButton, &cmd::Click, dropDown, [dropDown] {
        dropDown->loadit();
        dropDown->show();
        dropDown->raise();
        dropDown->CardSetList->setFocus();
    });
    // A double click puts the chosen set's name on the button and closes the drop-down.
    QObject::connect(dropDown, &SelectListCtl::DblClick, dropDown, [=] {
        selectButton->setCaption(dropDown->SelectedListName);
        dropDown->hide();
    });
    QObject::connect(dropDown, &SelectListCtl::LoseFocus, dropDown, &QWidget::hide);

    // ListType 1 gives the move dialog's kind: it is loaded once here with its first item
    // selected, stays visible and is not reloaded later.
    auto* moveKind = new SelectListCtl(&window);
    moveKind->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 1}}));
    moveKind->move(300, 40);
    moveKind->loadit();
    moveKind->GotoFirstItem();
    QObject::connect(moveKind, &SelectListCtl::DblClick, moveKind, [=] {
        status->setText(QStringLiteral("Move to %1 (%2)").arg(moveKind->SelectedListName).arg(moveKind->ChoosenListID));
    });

    auto* rename = new QPushButton(QStringLiteral("Rename..."), &window);
    rename->setGeometry(560, 40, 180, 28);
    // Offers the move list's selected name as the preset and only reports the answer; no set is
    // renamed here, and an empty answer reads as cancelled.
    QObject::connect(rename, &QPushButton::clicked, &window, [=] {
        const QString name =
            ControlHooks::AskNewDeckName(QStringLiteral("Rename card set"), moveKind->SelectedListName);
        status->setText(name.isEmpty() ? QStringLiteral("Rename cancelled") : QStringLiteral("New name: ") + name);
    });
    auto* search = new QPushButton(QStringLiteral("Search cards (Ctrl+F)"), &window);
    search->setGeometry(560, 80, 180, 28);
    // Calls through the hook rather than the form, so the button and Ctrl+F both end in the
    // handler set above.
    auto openSearch = [] {
        // As the quick command: the pre-search for no word, then the window.
        ControlHooks::handlers().ShowSearchCardInputFrm(QString(),
                                                        NewDBFunctionsMod::SearchCardsByFrontText(QString()));
    };
    QObject::connect(search, &QPushButton::clicked, &window, openSearch);
    // Parented to window, so Ctrl+F works while that window is active.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, openSearch);

    window.show();
    const int code = QApplication::exec();
    NewDBFunctionsMod::CloseListsRS();
    return code;
}
