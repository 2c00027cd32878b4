/*
 * Implements the small bar of two icon buttons shown next to a selected word. The bar is a
 * frameless tool-tip window that never takes activation and deletes itself when closed.
 * FormsModule::FlyFrmOpen is set in the constructor and cleared both on close and on destruction.
 * Each button copies searchtxt, closes the bar, and then hands the text to a ControlHooks command.
 */
#include "controls/FlyFrm.h"

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Twips.h"
#include "store/StringMod.h"

#include <QCloseEvent>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// A magnifying glass.
const char* const SearchIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">
<circle cx="9" cy="9" r="6" fill="none" stroke="#3a3a3a" stroke-width="2.2"/>
<line x1="13.5" y1="13.5" x2="19.5" y2="19.5" stroke="#3a3a3a" stroke-width="3" stroke-linecap="round"/></svg>)";

// A Latin letter and its Arabic counterpart on two overlapping tiles.
const char* const LangToolsIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">
<rect x="1" y="1" width="13" height="13" rx="2.5" fill="#0084ff"/>
<text x="7.5" y="11.6" font-family="DejaVu Sans" font-size="11" font-weight="bold" fill="#fff" text-anchor="middle">A</text>
<rect x="9" y="9" width="12" height="12" rx="2.5" fill="#ff7900" stroke="#fff" stroke-width="1.2"/>
<text x="15" y="18.6" font-family="DejaVu Sans" font-size="10" font-weight="bold" fill="#fff" text-anchor="middle">ع</text></svg>)";

// Builds one square button, 525 twips a side and 30 twips down, with leftTwips giving its left
// edge. It has a white face, a grey frame that turns orange on hover, and the SVG as its picture.
cmd* SquareButton(QWidget* parent, const char* svg, int leftTwips) {
    auto* button = new cmd(parent);
    button->setAndroidButton(false);
    button->setBorder(true);
    button->setWithShadow(false);
    button->setHandCursor(true);
    button->setBackColor(OleColor::RGB(255, 255, 255));
    button->setBackBorderColor(OleColor::RGB(255, 255, 255));
    button->setBorderNormalColor(OleColor::RGB(179, 179, 179));
    button->setBorderHoverColor(OleColor::RGB(255, 121, 0));
    button->setRoundCorner(3);
    button->setPictureNormal(Picture::FromSvg(QByteArray(svg)));
    button->setGeometry(ToPixelsX(leftTwips), ToPixelsY(30), ToPixelsX(525), ToPixelsY(525));
    return button;
}

} // namespace

FlyFrm::FlyFrm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FlyFrm"));
    // A tool-tip window: no window system gives it the activation (a tool window may get it from some).
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // Showing without activation leaves the focus in the window where the word was selected.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing queues the bar for deletion, so a closed bar is not shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // 1170 x 585 twips fits the two 525-twip buttons at left 30 and 615 with 30-twip margins: 615
    // + 525 + 30 = 1170 and 30 + 525 + 30 = 585.
    setFixedSize(ToPixelsX(1170), ToPixelsY(585));

    SearchCardCMD = SquareButton(this, SearchIcon, 30);
    SearchCardCMD->setObjectName(QStringLiteral("SearchCardCMD"));
    LangToolsCMD = SquareButton(this, LangToolsIcon, 615);
    LangToolsCMD->setObjectName(QStringLiteral("LangToolsCMD"));
    connect(SearchCardCMD, &cmd::Click, this, &FlyFrm::SearchCardCMD_Click);
    connect(LangToolsCMD, &cmd::Click, this, &FlyFrm::LangToolsCMD_Click);
    // Hover tips use the plain hover setting (1, false, false) and point at the button under the
    // pointer.
    connect(SearchCardCMD, &cmd::MouseEnter, this, [this] {
        FormsModule::ShowToolTip(this, SearchCardCMD, StringMod::Translate(QStringLiteral("Search For Card [CTRL+ F]")),
                                 1, false, false);
    });
    connect(LangToolsCMD, &cmd::MouseEnter, this, [this] {
        FormsModule::ShowToolTip(this, LangToolsCMD, StringMod::Translate(QStringLiteral("Language Tools [CTRL+T]")), 1,
                                 false, false);
    });
    // The flag stays true until closeEvent or the destructor clears it.
    FormsModule::FlyFrmOpen = true;
}

FlyFrm::~FlyFrm() {
    // The flag is also cleared here for a bar that is destroyed along with its owner without ever
    // being closed.
    FormsModule::FlyFrmOpen = false;
}

void FlyFrm::closeEvent(QCloseEvent* event) {
    FormsModule::FlyFrmOpen = false;
    QWidget::closeEvent(event);
}

void FlyFrm::SearchCardCMD_Click() {
    // The text is copied before close(), so the command does not read a member of a bar already
    // queued for deletion.
    const QString text = searchtxt;
    close();
    ControlHooks::HotKeyCtlF(text);
}

void FlyFrm::LangToolsCMD_Click() {
    const QString text = searchtxt;
    close();
    ControlHooks::OpenLanguageToolsFrm(text);
}
