// The editor's toolbar and the design-time places of its children.

#include "controls/DrawnControl.h"
#include "controls/OleColor.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "platform/gui/Keys.h"
#include "store/StringMod.h"

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Pictures of the formatting buttons (the others share the popup menus' pictures).
const char* const BoldSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M4 2.5h4.6c2.2 0 3.4 1 3.4 2.7 0 1.1-.6 1.9-1.6 2.2 1.3.3 2.1 1.2 2.1 2.6 0 2-1.4 3.5-3.9 3.5H4z
M6.4 4.4v2.6h1.9c1 0 1.5-.5 1.5-1.3s-.5-1.3-1.5-1.3zm0 4.4v3h2.2c1.1 0 1.7-.6 1.7-1.5s-.6-1.5-1.7-1.5z"
fill="#202020"/></svg>)";

const char* const ItalicSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M6.5 2.5h6v1.6h-2.1l-2.2 7.8h2v1.6h-6v-1.6h2.1l2.2-7.8h-2z" fill="#202020"/></svg>)";

const char* const UnderlineSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M4.2 2h1.9v5.4c0 1.5.7 2.4 1.9 2.4s1.9-.9 1.9-2.4V2h1.9v5.5c0 2.6-1.4 4-3.8 4s-3.8-1.4-3.8-4z" fill="#202020"/>
<rect x="3" y="13" width="10" height="1.5" fill="#202020"/></svg>)";

const char* const RemoveFormatSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M2.5 2.5h9v2h-3.4l-2 9h-2.1l2-9H2.5z" fill="#202020"/>
<path d="M9.5 9.5l4.5 4.5m0-4.5l-4.5 4.5" stroke="#d83b01" stroke-width="1.6" stroke-linecap="round"/></svg>)";

const char* const FontColorSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">
<path d="M5 1h2l3.6 10H8.8l-.8-2.4H4L3.2 11H1.4zm-.5 6.1h3L6 2.8z" fill="#202020"/></svg>)";

const char* const UpArrowSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3 10.5L8 5.5l5 5" fill="none" stroke="#404040" stroke-width="1.8" stroke-linecap="round"/></svg>)";

const char* const DownArrowSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3 5.5l5 5 5-5" fill="none" stroke="#404040" stroke-width="1.8" stroke-linecap="round"/></svg>)";

// Reads <key>.png from the ":/MENU/" resource folder; a missing resource gives a null QImage.
QImage MenuImage(const QString& key) {
    return QImage(QStringLiteral(":/MENU/") + key + QStringLiteral(".png"));
}

// Renders the SVG through Picture at 16 x 16 pixels, the size the toolbar buttons' pictures are
// drawn at.
QImage SvgImage(const char* svg) {
    return Picture::FromSvg(QByteArray(svg)).toImage(QSize(16, 16));
}

// The look of a button that cannot be used now: the picture in pale grey over the face.
QImage Faded(const QImage& image) {
    QImage faded = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    return faded;
}

// Every layout value in this file is in twips, converted separately across and down, so positions
// follow the screen's pixel size on each axis.
void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// A square toolbar button in the toolbar's look.
cmd* ToolButton(QWidget* frame, const char* name, int left, int top, const QImage& picture, const char* tip) {
    // Every button made here is 330 twips square at the given twips position. Its disabled look is
    // the faded copy of the same picture. A null tip leaves the button without a tooltip, and any
    // other tip is passed through StringMod::Translate first.
    auto* button = new cmd(frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setAndroidButton(false);
    button->setRoundCorner(5);
    button->setBorder(true);
    button->setWithShadow(false);
    button->setBackColor(RGB(240, 240, 240));
    button->setBackBorderColor(RGB(247, 247, 247));
    button->setBorderNormalColor(RGB(179, 179, 179));
    button->setBorderHoverColor(RGB(64, 64, 64));
    button->setFontColor(RGB(0, 0, 0));
    button->setFontHoverColor(RGB(0, 0, 255));
    button->setPictureDisabled(Picture::FromImage(Faded(picture), Picture::Icon));
    button->setPictureNormal(Picture::FromImage(picture, Picture::Icon));
    if (tip)
        button->setToolTip(StringMod::Translate(QString::fromLatin1(tip)));
    place(button, left, top, 330, 330);
    return button;
}

QWidget* SeparatorLine(QWidget* frame, const char* name) {
    // Made without geometry; placeAtDesign gives it its place. The fill must be turned on or the
    // Window colour set below is never painted.
    auto* line = new QWidget(frame);
    line->setObjectName(QString::fromLatin1(name));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, OleColor::ToQColor(RGB(224, 224, 224)));
    line->setPalette(palette);
    return line;
}

// Raises the frame's own mouse-downs (not its children's) as the toolbar's mouse-down, and hands on its
// moves and releases (a window dragged by the toolbar).
class FrameMouseFilter : public QObject {
public:
    FrameMouseFilter(QObject* parent, std::function<void(QMouseEvent*)> onPress,
                     std::function<void(QMouseEvent*)> onMove)
        : QObject(parent), m_onPress(std::move(onPress)), m_onMove(std::move(onMove)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            m_onPress(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
            m_onMove(static_cast<QMouseEvent*>(event));
        // The base filter returns false, so the frame still receives every event; this filter only
        // observes.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QMouseEvent*)> m_onPress;
    std::function<void(QMouseEvent*)> m_onMove;
};

} // namespace

void NewEditor::buildToolbar() {
    ToolbarFrame = new QWidget(this);
    ToolbarFrame->setObjectName(QStringLiteral("ToolbarFrame"));
    ToolbarFrame->setAutoFillBackground(true);
    QPalette face = ToolbarFrame->palette();
    face.setColor(QPalette::Window, OleColor::ToQColor(RGB(240, 240, 240)));
    ToolbarFrame->setPalette(face);
    // The filter is parented to the frame and so is deleted with it. Presses go to
    // ToolbarFrame_MouseDown, and moves and releases to toolbarMouse.
    ToolbarFrame->installEventFilter(new FrameMouseFilter(
        ToolbarFrame,
        [this](QMouseEvent* event) {
            // Converts the press into the handler's terms: the button code, the shift state from
            // the modifiers, and the position in twips rather than pixels.
            ToolbarFrame_MouseDown(DrawnPaint::ButtonCode(event->button()),
                                   qint16(platform::Keys::ShiftState(event->modifiers())),
                                   float(platform::Twips::FromPixelsX(event->position().x())),
                                   float(platform::Twips::FromPixelsY(event->position().y())));
        },
        [this](QMouseEvent* event) { toolbarMouse(event); }));

    QWidget* f = ToolbarFrame;
    // Buttons sit 360 twips apart, 330 wide with a 30 gap; 480 twips separate the groups, as from
    // redo at 390 to cut at 870 and from Delete at 1950 to bold at 2430.
    undoCMD = ToolButton(f, "undoCMD", 30, 120, MenuImage(QStringLiteral("undo")), "Undo");
    redoCMD = ToolButton(f, "redoCMD", 390, 120, MenuImage(QStringLiteral("redo")), "Redo");
    cutCMD = ToolButton(f, "cutCMD", 870, 120, MenuImage(QStringLiteral("cut")), "Cut");
    copyCMD = ToolButton(f, "copyCMD", 1230, 120, MenuImage(QStringLiteral("copy")), "Copy");
    pasteCMD = ToolButton(f, "pasteCMD", 1590, 120, MenuImage(QStringLiteral("paste")), "Paste");
    DeleteCMD = ToolButton(f, "DeleteCMD", 1950, 120, MenuImage(QStringLiteral("delete")), "Delete");
    bold = ToolButton(f, "bold", 2430, 120, SvgImage(BoldSvg), "Bold");
    italic = ToolButton(f, "italic", 2790, 120, SvgImage(ItalicSvg), "Italic");
    underline = ToolButton(f, "underline", 3150, 120, SvgImage(UnderlineSvg), "Underline");

    FSize = new QComboBox(f);
    FSize->setObjectName(QStringLiteral("FSize"));
    FSize->addItems(
        {QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"), QStringLiteral("36")});
    // No entry is selected at first, so the box shows no size until one is chosen or set.
    FSize->setCurrentIndex(-1);
    FSize->setToolTip(StringMod::Translate(QStringLiteral("Font Size")));
    FSize->setStyleSheet(QStringLiteral("QComboBox { background-color: white; border: 1px solid rgb(179, 179, 179); "
                                        "padding: 0px 2px; font-size: 12px; }"));
    place(FSize, 3660, 120, 675, 315);

    // This button is drawn smaller than the others, at 12 x 12 pixels and 210 twips high. That
    // leaves room for the FCLBL swatch just below it, from 360 to 495 twips, after a 30-twip gap.
    FontColorCMD = ToolButton(f, "FontColorCMD", 4440, 120,
                              Picture::FromSvg(QByteArray(FontColorSvg)).toImage(QSize(12, 12)), "Font Color");
    FontColorCMD->setRoundCorner(3);
    FontColorCMD->setBorder(false);
    FontColorCMD->setBackBorderColor(RGB(240, 240, 240));
    place(FontColorCMD, 4440, 120, 330, 210);

    // The swatch under the font colour button starts black. Its colour comes from the Window role
    // of its palette, painted only because the fill is on.
    FCLBL = new QLabel(f);
    FCLBL->setObjectName(QStringLiteral("FCLBL"));
    FCLBL->setAutoFillBackground(true);
    QPalette swatch = FCLBL->palette();
    swatch.setColor(QPalette::Window, Qt::black);
    FCLBL->setPalette(swatch);
    place(FCLBL, 4440, 360, 330, 135);

    removeformat = ToolButton(f, "removeformat", 4830, 120, SvgImage(RemoveFormatSvg), "Remove Format");
    // Second row at top 555, spaced 375 twips apart; record is the only button made without a
    // tooltip.
    record = ToolButton(f, "record", 30, 555, MenuImage(QStringLiteral("record")), nullptr);
    insertpicture = ToolButton(f, "insertpicture", 405, 555, MenuImage(QStringLiteral("insertpicture")),
                               "Insert picture or directly copy and paste it into card back");
    insertaudio = ToolButton(f, "insertaudio", 780, 555, MenuImage(QStringLiteral("insertaudio")),
                             "Insert audio file or directly copy and paste it into card back");
    insertvideo = ToolButton(f, "insertvideo", 1155, 555, MenuImage(QStringLiteral("insertvideo")),
                             "Insert video file or directly copy and paste it into card back");
    // Only these four buttons of the second row get the hand cursor.
    for (cmd* button : {record, insertpicture, insertaudio, insertvideo})
        button->setHandCursor(true);

    Line1[0] = SeparatorLine(f, "Line1_0");
    Line1[1] = SeparatorLine(f, "Line1_1");

    // Both arrow pictures are kept in members, and the hide button starts with the up arrow.
    UpArrowImage = Picture::FromSvg(QByteArray(UpArrowSvg));
    DownArrowImage = Picture::FromSvg(QByteArray(DownArrowSvg));
    // Parented to the editor, not ToolbarFrame, so placeAtDesign places it in the editor's
    // coordinates; it starts hidden.
    HideToolbarCMD = new cmd(this);
    HideToolbarCMD->setObjectName(QStringLiteral("HideToolbarCMD"));
    HideToolbarCMD->setAndroidButton(false);
    HideToolbarCMD->setBackColor(RGB(240, 240, 240));
    HideToolbarCMD->setBackBorderColor(RGB(240, 240, 240));
    HideToolbarCMD->setBorderNormalColor(RGB(179, 179, 179));
    HideToolbarCMD->setBorderHoverColor(RGB(255, 121, 0));
    HideToolbarCMD->setFontHoverColor(RGB(0, 0, 255));
    HideToolbarCMD->setPictureNormal(UpArrowImage);
    HideToolbarCMD->setToolTip(StringMod::Translate(QStringLiteral("Show/Hide Toolbar")));
    HideToolbarCMD->hide();
}

// Must run after buildToolbar and once FrontWB and BackWB exist, as it places them all. The front
// spans -25 to 575 and the toolbar 550 to 1510, so each pane overlaps the toolbar by 25. The back
// ends at 7740, 45 past the bottom, and both panes run from -45 to 13695. The separator lines sit
// in the frame's coordinates. The hide button spans 13420 to 13630, 50 twips inside the right edge
// and 50 below the toolbar's top.
void NewEditor::placeAtDesign() {
    // Twips at the design size 13680 x 7695: the front (one row) over the toolbar over the back; the
    // panes reach past the control's edges so that their frames stay out of sight.
    const int width = 13680;
    place(FrontWB, -45, -25, width + 60, 600);
    place(ToolbarFrame, 0, 550, width, 960);
    place(BackWB, -45, 1485, width + 60, 6255);
    place(Line1[0], 0, 10, 7440, 15);
    place(Line1[1], 4080, 840, 3120, 15);
    place(HideToolbarCMD, width - 210 - 50, 600, 210, 330);
}
