/*
 * A card set picker: a list of the sets under a create-set button and, in ListType 0, a close
 * button beside it. ListType, read from a property bag, sets the font size, whether the close
 * button shows and whether the add button works. A click, or a jump to the first or last row in
 * types 1 and 2, only records ChoosenListID and SelectedListName; a double-click reports the
 * choice through DblClick, guarded by m_busy so that no second report and no move starts while the
 * host handles it. Focus that leaves for another control of the same window emits LoseFocus, and
 * creating a set reloads the list and selects the new one.
 */
#include "browse/SelectListCtl.h"

#include "browse/BrowseLog.h"
#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/ListCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The constructor starts at this size; Layout always works from the current size.
constexpr int DesignWidth = 3345; // twips
constexpr int DesignHeight = 4755;
// ButtonHeight is the height of the top row that holds both buttons; CloseWidth is the close
// button's width.
constexpr int ButtonHeight = 375;
constexpr int CloseWidth = 375;

const char* const AddIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="1.5" y="2.5" width="11" height="11" rx="1.5" fill="#ffffff" stroke="#505050"/>
<circle cx="11.5" cy="11.5" r="4" fill="#2e9e3e"/>
<path d="M11.5 9.2v4.6M9.2 11.5h4.6" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round"/></svg>)";

const char* const CloseIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">
<path d="M2.5 2.5l7 7M9.5 2.5l-7 7" stroke="#505050" stroke-width="1.6" stroke-linecap="round"/></svg>)";

// The shared look of the two buttons: square, bordered, no shadow, on grey, with text and border
// changing colour on hover.
void StyleButton(cmd* button) {
    button->setAndroidButton(false);
    button->setRoundCorner(0);
    button->setBorder(true);
    button->setWithShadow(false);
    button->setFontColor(RGB(0, 0, 0));
    button->setFontHoverColor(RGB(0, 0, 255));
    button->setBackColor(RGB(240, 240, 240));
    button->setBackBorderColor(RGB(240, 240, 240));
    button->setBorderNormalColor(RGB(179, 179, 179));
    button->setBorderHoverColor(RGB(255, 121, 0));
}

// Twips placement for this picker; a negative width or height, as in a picker smaller than its
// margins, leaves the control where it was.
void PlaceTwips(QWidget* w, double left, double top, double width, double height) {
    if (width < 0 || height < 0)
        return;
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

} // namespace

SelectListCtl::SelectListCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SelectListCtl"));
    resize(ToPixelsX(DesignWidth), ToPixelsY(DesignHeight));

    CardSetList = new CardSetsList(this);
    CardSetList->setObjectName(QStringLiteral("CardSetList"));
    CardSetList->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 3},
                                                        {QStringLiteral("CheckedFontColor"), RGB(255, 255, 255)},
                                                        {QStringLiteral("FontSize"), 14},
                                                        {QStringLiteral("BackColor"), RGB(240, 240, 240)}}));

    AddNewDeck = new cmd(this);
    AddNewDeck->setObjectName(QStringLiteral("AddNewDeck"));
    StyleButton(AddNewDeck);
    AddNewDeck->setCaption(QStringLiteral("Create new card set"));
    AddNewDeck->setPictureNormal(Picture::FromSvg(QByteArray(AddIcon)));

    CloseCmd = new cmd(this);
    CloseCmd->setObjectName(QStringLiteral("CloseCmd"));
    StyleButton(CloseCmd);
    CloseCmd->setPictureNormal(Picture::FromSvg(QByteArray(CloseIcon)));

    // A single click only records the selection; a double-click, or in ListType 0 a click on a
    // row's setting, reports it as the choice.
    connect(CardSetList, &CardSetsList::Click, this, &SelectListCtl::ReadSelection);
    connect(CardSetList, &CardSetsList::DblClick, this, &SelectListCtl::ReportChoice);
    connect(CardSetList, &CardSetsList::SettingClick, this, [this] {
        if (m_ListType == 0)
            ReportChoice();
    });
    connect(AddNewDeck, &cmd::Click, this, &SelectListCtl::AddNewDeck_Click);
    connect(CloseCmd, &cmd::Click, this, &SelectListCtl::CloseCmd_Click);
    // Watches focus across the whole application to tell when it leaves the picker.
    connect(qApp, &QApplication::focusChanged, this, &SelectListCtl::FocusChanged);
    // A host's SetFocus on the picker lands in its list, which then takes the wheel and the keys.
    setFocusProxy(CardSetList);

    // Creation
    CardSetList->setCheckedColor(FormsModule::AccentColor());
    AddNewDeck->setCaption(StringMod::Translate(AddNewDeck->Caption()));
    // The picture goes to the other side for an Arabic display language.
    AddNewDeck->setPictureAlign(GraphicsModule::DisplayLanguage.toLower() == QLatin1String("arabic") ? 2 : 0);

    // A picker made in code has read an empty layout.
    ReadProperties(PropertyBag());
}

SelectListCtl::~SelectListCtl() = default;

void SelectListCtl::setListType(qint32 value) {
    m_ListType = value;
    PropertyChanged(QStringLiteral("ListType"));
}

void SelectListCtl::hideAddNewDeckButton() {
    AddNewDeck->hide();
}

void SelectListCtl::setEnabled(bool value) {
    QWidget::setEnabled(value);
    PropertyChanged(QStringLiteral("Enabled"));
}

void SelectListCtl::ReadProperties(const PropertyBag& bag) {
    // A bag without ListType gives 0, the type with the close button.
    bag.Read<qint32>(QStringLiteral("ListType"), m_ListType, 0);
    ApplyListType();
    Layout();
}

void SelectListCtl::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("ListType"), m_ListType);
}

void SelectListCtl::ApplyListType() {
    // ListType 2 disables the add button.
    if (m_ListType == 2)
        AddNewDeck->setEnabled(false);
    // Font size by type: 0 gives 14, 1 gives 11, any other type 12.
    const qint16 size = m_ListType == 0 ? 14 : (m_ListType == 1 ? 11 : 12);
    CardSetList->setFontSize(size);
    // Rows made before keep the font they were made with.
    for (int i = 0; i < CardSetList->PoolSize(); ++i)
        CardSetList->Row(i)->setFontSize(size);
}

// ---- members ----------------------------------------------------------------------------------

void SelectListCtl::loadit() {
    try {
        // Reloads every set, then drops AvoidID's row; the value -1 removes nothing.
        CardSetList->ReloadSets();
        if (AvoidID != -1)
            CardSetList->RemoveElementByValue(AvoidID);
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
        // No card database: the list stays as far as it got.
    }
}

void SelectListCtl::MoveUp() {
    // Ignored while a choice is being reported.
    if (!m_busy)
        CardSetList->MoveUp();
}

void SelectListCtl::MoveDown() {
    if (!m_busy)
        CardSetList->MoveDown();
}

void SelectListCtl::GotoLastItem() {
    CardSetList->GotoLast();
    // Types 1 and 2 take the row they moved to as the choice at once; type 0 waits for a click.
    if (m_ListType == 1 || m_ListType == 2)
        ReadSelection();
}

void SelectListCtl::GotoFirstItem() {
    CardSetList->GotoFirst();
    // Same rule as GotoLastItem.
    if (m_ListType == 1 || m_ListType == 2)
        ReadSelection();
}

void SelectListCtl::SelectListByID(qint32 id) {
    // Selects the set with this ID, then reads back whatever the list has selected.
    CardSetList->GotoValue(id);
    ReadSelection();
}

void SelectListCtl::ReadSelection() {
    // An ID of -1 means no set is chosen, and the name is emptied with it.
    ChoosenListID = CardSetList->getSelectedICardSetID;
    SelectedListName = ChoosenListID == -1 ? QString() : CardSetList->getSelectedCardSetName;
}

// ---- events -----------------------------------------------------------------------------------

void SelectListCtl::ReportChoice() {
    // A host that hid the picker on the first half of a double-click gets no second choice.
    if (m_busy || !isVisible())
        return;
    // The host may close its window in its handler: nothing of this picker is touched once it is gone.
    QPointer<SelectListCtl> self(this);
    // The list is held separately, so the waiting picture is hidden only if the list still exists.
    QPointer<CardSetsList> list(CardSetList);
    list->ShowWaitingGIF();
    // m_busy blocks MoveUp, MoveDown and a second report while the host handles DblClick.
    m_busy = true;
    ReadSelection();
    emit DblClick();
    // The picker was destroyed in the host's handler, so its members are not touched.
    if (!self)
        return;
    m_busy = false;
    if (list)
        list->HideWaitingGIF();
}

void SelectListCtl::AddNewDeck_Click() {
    QPointer<SelectListCtl> self(this);
    // The hook returns the new set's ID; the picker is held by QPointer so that nothing is touched
    // if it was destroyed meanwhile.
    const qint32 id = ControlHooks::AddNewDeck();
    // Cancelled, or the store made no set: the list, the choice and the host's button stay.
    if (!self || id <= 0)
        return;
    loadit();
    // By its ID: a set created meanwhile elsewhere may be the last row.
    CardSetList->GotoValue(id);
    ReadSelection();
    // Only ListType 0 with a parent updates a button: a cmd named SelectListCMD found anywhere
    // under the parent takes the new set's name.
    if (m_ListType != 0 || !parentWidget())
        return;
    if (auto* button = parentWidget()->findChild<cmd*>(QStringLiteral("SelectListCMD")))
        button->setCaption(SelectedListName);
}

void SelectListCtl::CloseCmd_Click() {
    // Only hides the picker; no choice is reported.
    hide();
}

void SelectListCtl::FocusChanged(QWidget* old, QWidget* now) {
    // LoseFocus needs both ends of the change: focus must come from the picker or a control inside
    // it, and a null end ignores the change.
    if (!old || !now || !(old == this || isAncestorOf(old)))
        return;
    if (now == this || isAncestorOf(now))
        return;
    // Another window becoming active (the name dialog, a menu) takes no focus from the host's window.
    if (now->window() != window())
        return;
    // Reached only for a control outside the picker in the picker's own window.
    emit LoseFocus();
}

// ---- layout -----------------------------------------------------------------------------------

void SelectListCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void SelectListCtl::Layout() {
    const double W = platform::Twips::FromPixelsX(width());
    const double H = platform::Twips::FromPixelsY(height());
    // The close button shows only in ListType 0.
    CloseCmd->setVisible(m_ListType == 0);
    // At the design size (3345 by 4755) the close button sits at left 2945 and top 10; the list
    // starts at 10, 385 from the top, 3295 wide and 4350 high.
    PlaceTwips(CloseCmd, W - CloseWidth - 25, 10, CloseWidth, ButtonHeight);
    const double listWidth = W - 50;
    PlaceTwips(CardSetList, 10, ButtonHeight + 10, listWidth, H - ButtonHeight - 30);
    // In type 0 the add button is 2935 wide and ends where the close button begins; in other types
    // it is 3285 wide, 10 short of the list's right edge.
    PlaceTwips(AddNewDeck, 10, 10, m_ListType != 0 ? listWidth - 10 : W - CloseWidth - 35, ButtonHeight);
    update();
}

void SelectListCtl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(212, 212, 212));
    // The 0.5 offsets put the one-pixel border on pixel centres, so antialiasing keeps it sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 1.5, 1.5);
}
