/*
 * Runs the card search window: Show builds a fresh window, loads it with the opener's word and
 * rows, and runs it modally. The first layout happens at the first show; after that Form_Resize
 * stretches the controls across the window, while the result list, the set-name line and the
 * no-result panel trade visibility. A search quotes the text, builds a LIKE statement for the list
 * to run, and by the number of rows opens the single card, lists several, or offers to create a
 * card or open the language tools. m_firstLayoutDone is shared state: it keeps the load's own text
 * change from clearing the panel, and it makes the first-show choice of list or panel happen once.
 */
#include "browse/SearchCardInputFrm.h"

#include "browse/BrowseLog.h"
#include "browse/BrowseSetListCtl.h"
#include "browse/ListRecordset.h"
#include "controls/ControlHooks.h"
#include "controls/DialogButtons.h"
#include "controls/DrawnControl.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Recordset.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "platform/gui/TwipsGeometry.h"
#include "store/BaseMod.h"
#include "store/CardSets.h"
#include "store/StringMod.h"
#include "store/card.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <memory>

using OleColor::RGB;
using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace VK = platform::Keys;

namespace {

// Height, in twips, of the grey gradient painted across the top of the window behind the search
// row.
constexpr int StripHeight = 135;

const char* const SearchIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<circle cx="8.5" cy="8.5" r="5.5" fill="none" stroke="#505050" stroke-width="2"/>
<path d="M12.6 12.6l5 5" stroke="#505050" stroke-width="2.4" stroke-linecap="round"/></svg>)";

using platform::Twips::Height;
using platform::Twips::Left;
using platform::Twips::PlaceTwips;
using platform::Twips::Top;
using platform::Twips::Width;

// A placement that fails (a negative size in a small window) is skipped.
void Move(QWidget* w, double left, double top, double width, double height) {
    // Skipping keeps the control at its last position and size rather than collapsing it.
    if (width < 0 || height < 0)
        return;
    PlaceTwips(w, left, top, width, height);
}

// Makes a cmd act as a plain text label: no button look, border or shadow, the window's grey as
// background and border, and black as its hover colour.
cmd* MakeLabel(QWidget* parent, const QString& name, qint16 fontSize) {
    auto* label = new cmd(parent);
    label->setObjectName(name);
    label->setAndroidButton(false);
    label->setWithShadow(false);
    label->setBorder(false);
    label->setFontSize(fontSize);
    label->setBackColor(RGB(240, 240, 240));
    label->setBackBorderColor(RGB(240, 240, 240));
    label->setFontHoverColor(RGB(0, 0, 0));
    return label;
}

NewCMD* MakeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new NewCMD(parent);
    DialogButtons::Style(button, name, caption, 5);
    return button;
}

} // namespace

SearchCardInputFrm::SearchCardInputFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SearchCardInputFrm"));
    setWindowTitle(QStringLiteral("Search Card"));
    // Customized, so that window managers draw no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The design width is also the least width; Form_Resize widens any narrower window back to it.
    setMinimumWidth(ToPixelsX(LeastWidth));
    resize(ToPixelsX(LeastWidth), ToPixelsY(4455));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(palette);

    // Every control is placed at its design position in twips; Form_Resize later stretches them to
    // the window's size.
    searchDBtxt = new HtmlTextBox(this);
    searchDBtxt->setObjectName(QStringLiteral("searchDBtxt"));
    searchDBtxt->setMaxLength(255);
    searchDBtxt->setBackColor(RGB(240, 240, 240));
    PlaceTwips(searchDBtxt, 60, 60, 7275, 465);

    SearchCmd = new cmd(this);
    SearchCmd->setObjectName(QStringLiteral("SearchCmd"));
    SearchCmd->setAndroidButton(false);
    SearchCmd->setBorder(true);
    SearchCmd->setWithShadow(false);
    SearchCmd->setRoundCorner(0);
    SearchCmd->setHandCursor(true);
    SearchCmd->setBackColor(RGB(250, 250, 250));
    SearchCmd->setPictureNormal(Picture::FromSvg(QByteArray(SearchIcon)));
    SearchCmd->setToolTip(StringMod::Translate(QStringLiteral("Search")));
    PlaceTwips(SearchCmd, 7200, 50, 555, 495);

    // Checked by default, so a search matches the whole front unless the learner unchecks the box.
    Check1 = new QCheckBox(QStringLiteral("Match whole word only"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    PlaceTwips(Check1, 60, 600, 2835, 315);

    MyList1 = new BrowseSetListCtl(this);
    MyList1->setObjectName(QStringLiteral("MyList1"));
    MyList1->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 5},
                                                    {QStringLiteral("CheckedFontColor"), RGB(255, 255, 255)},
                                                    {QStringLiteral("BackColor"), RGB(240, 240, 240)}}));
    PlaceTwips(MyList1, 60, 960, 7575, 3075);
    // The list, the name line, the no-result text and its two buttons start hidden; the first run
    // of Form_Resize and then each search decide which of them show.
    MyList1->hide();

    CardSetNameLBL = MakeLabel(this, QStringLiteral("CardSetNameLBL"), 12);
    CardSetNameLBL->setCentered(false);
    CardSetNameLBL->setFontColor(RGB(0, 150, 204));
    CardSetNameLBL->setFontHoverColor(RGB(0, 150, 204));
    PlaceTwips(CardSetNameLBL, 60, 4140, 7530, 300);
    CardSetNameLBL->hide();

    InfoLbl = MakeLabel(this, QStringLiteral("InfoLbl"), 12);
    InfoLbl->setCaption(QStringLiteral("No cards match your search"));
    PlaceTwips(InfoLbl, 1215, 1440, 5355, 1020);
    InfoLbl->hide();

    AddNewWordCmd = MakeButton(this, QStringLiteral("AddNewWordCmd"), QStringLiteral("Create New Card"));
    PlaceTwips(AddNewWordCmd, 405, 2520, 3120, 645);
    AddNewWordCmd->hide();
    LangToolsCMD = MakeButton(this, QStringLiteral("LangToolsCMD"), QStringLiteral("Language Tools"));
    PlaceTwips(LangToolsCMD, 4245, 2520, 3120, 645);
    LangToolsCMD->hide();

    notificationLBL = MakeLabel(this, QStringLiteral("notificationLBL"), 9);
    PlaceTwips(notificationLBL, 6840, 630, 240, 330);

    connect(SearchCmd, &cmd::Click, this, &SearchCardInputFrm::SearchCMD_Click);
    connect(searchDBtxt, &HtmlTextBox::Change, this, &SearchCardInputFrm::searchDBtxt_Change);
    // Enter in the box runs the search; Escape closes the window.
    connect(searchDBtxt, &HtmlTextBox::KeyPress, this, [this](qint16 key) {
        if (key == VK::VK_RETURN)
            SearchCMD_Click();
        else if (key == VK::VK_ESCAPE)
            close();
    });
    connect(MyList1, &BrowseSetListCtl::Click, this, &SearchCardInputFrm::MyList1_Click);
    connect(MyList1, &BrowseSetListCtl::DblClick, this, &SearchCardInputFrm::MyList1_DblClick);
    connect(AddNewWordCmd, &cmd::Click, this, &SearchCardInputFrm::AddNewWordCmd_Click);
    connect(LangToolsCMD, &cmd::Click, this, &SearchCardInputFrm::LangToolsCMD_Click);

    // Key releases reach Form_KeyUp through KeyDownRecord.
    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };
}

SearchCardInputFrm::~SearchCardInputFrm() = default;

void SearchCardInputFrm::Show(QWidget* owner, const QString& word, const platform::Recordset& rows) {
    // A new window for each call, held by QPointer so that the cleanup after exec is skipped if
    // the window was destroyed while it ran.
    QPointer<SearchCardInputFrm> window = new SearchCardInputFrm(owner);
    window->searchWord = StringMod::TrimBlanks(word);
    // Form_Load runs before the rows are handed over; the list's content is judged only at the
    // first show.
    window->Form_Load();
    window->MyList1->InitiateRS(rows);
    window->MyList1->RefreshItAfterRemove();
    // Centres the window on the owner's top-level window: the dialog's own centre offset is
    // subtracted from the centre of the owner's frame.
    if (owner)
        window->move(owner->window()->frameGeometry().center() - window->rect().center());
    window->exec();
    // Each opening starts from the design state.
    if (window)
        window->deleteLater();
}

// ---- load -------------------------------------------------------------------------------------

void SearchCardInputFrm::Form_Load() {
    try {
        // The box's own controls are loaded first, before its text is set below.
        searchDBtxt->loadControls();
        setWindowIcon(QIcon());
        // Captions set in the constructor go through StringMod::Translate here, once per window.
        setWindowTitle(StringMod::Translate(windowTitle()));
        Check1->setText(StringMod::Translate(Check1->text()));
        // The check box and the two panel buttons are mirrored when BaseMod::RightToLeft is set.
        Check1->setLayoutDirection(BaseMod::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        for (cmd* control : {static_cast<cmd*>(AddNewWordCmd), static_cast<cmd*>(LangToolsCMD), InfoLbl}) {
            control->setCaption(StringMod::Translate(control->Caption()));
            control->setPictureAlign(BaseMod::RightToLeft ? 2 : 0);
        }
        MyList1->HideWaitingGIF();
        MyList1->setCheckedColor(FormsModule::SecondAccentColor());
        // This fires the box's Change, which searchDBtxt_Change ignores because m_firstLayoutDone
        // is still false.
        searchDBtxt->setText(searchWord);
        // Opens low, with only the search row in view; the width stays as constructed.
        resize(width(), ToPixelsY(LowHeight));
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
        // A window that half loaded still searches.
    }
}

void SearchCardInputFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first layout pass comes with the first show, after the opener handed over its rows.
    if (!m_firstLayoutDone)
        Form_Resize();
}

// ---- search -----------------------------------------------------------------------------------

QString SearchCardInputFrm::SearchStatement(const QString& w, bool wholeFront) {
    // Reads each card's ID, its set's ID, the plain front, the suspended flag and others from
    // Table1, with no filter on suspended cards.
    const QString select =
        QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE ");
    // With wholeFront the front must match w as a whole LIKE pattern; without it w may sit
    // anywhere. For w = cat: Like'cat' or Like '%cat%'.
    const QString where = wholeFront ? QStringLiteral("Card_Front_Plain_Text Like'%1' ").arg(w)
                                     : QStringLiteral("Card_Front_Plain_Text Like '%%1%' ").arg(w);
    // Ranks exact fronts first, then fronts that begin with w, then the rest: for w = cat, the
    // front cat ranks 1, catch 2 and bobcat 3.
    const QString ranking = QStringLiteral(" ORDER BY CASE WHEN Card_Front_Plain_Text like '%1' THEN 1 WHEN "
                                           "Card_Front_Plain_Text like '%1%' THEN 2 ELSE 3 END")
                                .arg(w);
    return select + where + ranking;
}

void SearchCardInputFrm::SearchCMD_Click() {
    try {
        const QString text = searchDBtxt->Text();
        // Blank text does nothing; the window stays as it was.
        if (StringMod::TrimBlanks(text).isEmpty())
            return;
        // Doubled apostrophes keep the text inside its literal.
        searchWord = StringMod::TrimBlanks(StringMod::SqlQuote(text));
        // The list and an empty name line are shown before the search runs, so a search the list
        // cannot run leaves an empty list in view.
        AddNewWordCmd->hide();
        LangToolsCMD->hide();
        InfoLbl->hide();
        MyList1->show();
        CardSetNameLBL->show();
        CardSetNameLBL->setCaption(QString());
        MyList1->Clear();

        // The list reads the statement its own way, so a search matching most cards stays small.
        if (!MyList1->InitiateRS(SearchStatement(searchWord, Check1->isChecked())))
            return; // the emptied list stays in view
        // The list is refreshed before its count is read, so the count covers this search's rows.
        MyList1->RefreshItAfterRemove();
        const qint32 count = MyList1->ListCount();
        // Exactly one match: its card opens and the window closes without the list ever showing a
        // row.
        if (count == 1) {
            // moveFirst puts the recordset on its only row, so currentId names that card.
            MyList1->ListRS->moveFirst();
            OpenCardThenUnloadMe(QString::number(MyList1->ListRS->currentId()));
            Unload();
            return;
        }
        // No match: the panel with the create and language tools buttons replaces the list.
        if (count == 0)
            ShowNoResults();
        MyList1->setVisible(count > 0);
        // Taller first, so that the list has rows to select its first one in.
        if (height() < ToPixelsY(SearchHeight)) {
            resize(width(), ToPixelsY(SearchHeight));
            Form_Resize();
        }
        if (count > 0)
            MyList1->GotoFirst();
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
        // Nothing to report: the learner searches again.
    }
}

// The panel and the list are never shown together; the name line goes with the list.
void SearchCardInputFrm::ShowNoResults() {
    AddNewWordCmd->show();
    LangToolsCMD->show();
    InfoLbl->show();
    MyList1->hide();
    CardSetNameLBL->hide();
}

// Back to the state before a result: only an empty name line is shown; each change of the text
// after the first layout comes here.
void SearchCardInputFrm::ClearFrm() {
    AddNewWordCmd->hide();
    LangToolsCMD->hide();
    InfoLbl->hide();
    MyList1->hide();
    MyList1->Clear();
    CardSetNameLBL->show();
    CardSetNameLBL->setCaption(QString());
}

void SearchCardInputFrm::searchDBtxt_Change() {
    // The box's own changes while the window loads are not the learner's typing.
    if (m_firstLayoutDone)
        ClearFrm();
}

void SearchCardInputFrm::OpenCardThenUnloadMe(const QString& cardId) {
    // The list is held by QPointer, so the waiting picture is hidden only if the list still exists
    // once the card form's handler returns.
    QPointer<BrowseSetListCtl> list(MyList1);
    MyList1->ShowWaitingGIF();
    try {
        auto found = std::make_shared<card>();
        // cardId goes through toInt; text that is not a number gives 0.
        const bool exists = found->SearchCardByID(cardId.toInt());
        // The window hides before the card form opens, whether or not the card exists.
        hide();
        // A card deleted meanwhile is not opened as an empty card.
        if (exists && ControlHooks::handlers().OpenDisplayCardFrm)
            ControlHooks::handlers().OpenDisplayCardFrm(found, false);
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
    // Reached after success and after a caught error alike, so the waiting picture does not stay
    // on a list that still exists.
    if (list)
        list->HideWaitingGIF();
}

// Ends the window as accepted; the exec in Show then returns.
void SearchCardInputFrm::Unload() {
    done(Accepted);
}

// ---- result list and panel --------------------------------------------------------------------

void SearchCardInputFrm::MyList1_Click() {
    try {
        // The set's name is looked up only while a row is selected; otherwise the line keeps its
        // last text.
        if (!MyList1->getMultiSelectedItems.isEmpty())
            CardSetNameLBL->setCaption(NewDBFunctionsMod::GetCardSetNameById(MyList1->getSelectedItemCardSetID));
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
        // A failed lookup shows no name rather than the previous set's name.
        CardSetNameLBL->setCaption(QString());
    }
}

void SearchCardInputFrm::MyList1_DblClick() {
    // The selection text is passed on as the card ID; with nothing selected a double-click does
    // nothing.
    const QString selected = MyList1->getMultiSelectedItems;
    if (selected.isEmpty())
        return;
    OpenCardThenUnloadMe(selected);
    Unload();
}

void SearchCardInputFrm::AddNewWordCmd_Click() {
    // The text is taken as typed, without the doubled apostrophes, and read before the window
    // hides.
    const QString text = searchDBtxt->Text();
    hide();
    try {
        ControlHooks::OpenCreateCardFrm(text, QString(), -1);
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
    // The window closes even when opening the create form threw.
    Unload();
}

void SearchCardInputFrm::LangToolsCMD_Click() {
    // The typed text goes to the language tools as it stands; the window then closes.
    const QString text = searchDBtxt->Text();
    hide();
    ControlHooks::OpenLanguageToolsFrm(text);
    Unload();
}

// ---- keys and mouse ---------------------------------------------------------------------------

bool SearchCardInputFrm::Form_KeyUp(int keyCode, int shift) {
    // The result list opens its row on Enter itself.
    QWidget* focus = QApplication::focusWidget();
    // Focus on the list or any control inside it gives Enter no action here; Escape closes the
    // window in both cases.
    const bool inList = focus && (focus == MyList1 || MyList1->isAncestorOf(focus));
    return Keys->enterOrEscape(
        keyCode, shift, inList ? std::function<void()>() : [this] { SearchCMD_Click(); }, [this] { close(); });
}

void SearchCardInputFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape act at their release (Form_KeyUp), never through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

void SearchCardInputFrm::mousePressEvent(QMouseEvent* event) {
    // Presses that DragByBody takes move the window; every other press goes to QDialog.
    if (!FixedDialog::DragByBody(this, event))
        QDialog::mousePressEvent(event);
}

// ---- layout -----------------------------------------------------------------------------------

void SearchCardInputFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Hidden windows are not laid out: the resize in Form_Load comes before the first show, and
    // showEvent runs that layout.
    if (isVisible())
        Form_Resize();
}

void SearchCardInputFrm::Form_Resize() {
    // A narrower window is widened first; that resize comes back here through resizeEvent, so this
    // pass stops.
    if (width() < ToPixelsX(LeastWidth)) {
        resize(ToPixelsX(LeastWidth), height());
        return;
    }
    const double W = FromPixelsX(width());
    const double H = FromPixelsY(height());
    update(); // the shadow strip spans the width

    // The search button keeps to the right edge and the box fills the space to its left: at W =
    // 8010 the button starts near 7455 and the box, from 60, is about 7395 wide.
    Move(SearchCmd, W - Width(SearchCmd), Top(SearchCmd), Width(SearchCmd), Height(SearchCmd));
    Move(searchDBtxt, Left(searchDBtxt), Top(searchDBtxt), Left(SearchCmd) - Left(searchDBtxt), Height(searchDBtxt));

    // The two panel buttons are centred as a pair, 240 apart: at W = 8010 with 3120-wide buttons
    // the first starts at 765 and the second at 4005.
    const double addLeft = W / 2 - Width(AddNewWordCmd) - 120;
    Move(AddNewWordCmd, addLeft, Top(AddNewWordCmd), Width(AddNewWordCmd), Height(AddNewWordCmd));
    Move(LangToolsCMD, addLeft + Width(AddNewWordCmd) + 120, Top(LangToolsCMD), Width(LangToolsCMD),
         Height(LangToolsCMD));
    // The no-result text spans the window with 60 twips on each side.
    Move(InfoLbl, 60, Top(InfoLbl), W - 120, Height(InfoLbl));

    // In a window too low for it the name line would cover the check box.
    if (Top(CardSetNameLBL) <= Top(Check1) + Height(Check1))
        CardSetNameLBL->hide();
    // The name line sits 60 twips above the bottom and the list fills the space down to it: at H =
    // 5055 the line's top is 4695 and the list, from 960, is 3735 high. The height test above used
    // the line's previous top.
    Move(CardSetNameLBL, 60, H - Height(CardSetNameLBL) - 60, W - 120, Height(CardSetNameLBL));
    Move(MyList1, 60, Top(MyList1), W - 120, Top(CardSetNameLBL) - Top(MyList1));
    // notificationLBL's top is the window's height, against the left edge, or the right edge when
    // right to left.
    Move(notificationLBL, BaseMod::RightToLeft ? W - Width(notificationLBL) : 0, H, Width(notificationLBL),
         Height(notificationLBL));

    // The rest runs once: the first full layout chooses between the list and the no-result panel.
    if (m_firstLayoutDone)
        return;
    // The opener's rows decide: any row shows the list with its first row selected and focus in
    // it.
    if (MyList1->ListCount() > 0) {
        AddNewWordCmd->hide();
        LangToolsCMD->hide();
        InfoLbl->hide();
        MyList1->show();
        CardSetNameLBL->show();
        MyList1->setFocus();
        MyList1->GotoFirst();
    } else {
        // No rows: the no-result panel appears only when the opener gave a word; focus goes to the
        // text box either way.
        MyList1->hide();
        CardSetNameLBL->hide();
        CardSetNameLBL->setCaption(QString());
        if (!searchWord.isEmpty())
            ShowNoResults();
        searchDBtxt->SetFocus2();
    }
    m_firstLayoutDone = true;
}

void SearchCardInputFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    // Fills the window grey, then paints a strip StripHeight twips high at the top, shading from a
    // darker grey down to the window's grey.
    QLinearGradient strip(0, 0, 0, ToPixelsY(StripHeight));
    strip.setColorAt(0, QColor(190, 190, 190));
    strip.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(QRect(0, 0, width(), ToPixelsY(StripHeight)), strip);
}
