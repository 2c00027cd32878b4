/*
 * A modal dialog over the video window that loads the two subtitle tracks and sets the subtitle
 * display options. Each track row takes a browsed or dropped file, which CaptureSubtitlesFile
 * copies into the media folder next to the video and hands to SubtitlesMod to load;
 * LoadSubtitleSettings fills the controls from the stored settings and from SubtitlesMod's track
 * state. Apply saves the settings and then closes; every close goes through done, whose
 * Form_QueryUnload writes the Show boxes back to SubtitlesMod and refreshes the preview list. An
 * application-wide event filter provides the key preview, the drag and drop onto the rows, and the
 * clicks on the colour boxes.
 */
#include "media/SubtitlesFrm.h"

#include "controls/DrawnControl.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/ListCMD.h"
#include "controls/MenuIcons.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "media/ScreenPlacement.h"
#include "media/SubtilesPreviewCtl.h"
#include "media/SubtitleDrop.h"
#include "media/SubtitleSettings.h"
#include "media/SubtitlesMod.h"
#include "media/SubtitlesPreviewForm.h"
#include "media/VideoFrm.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScopeGuard>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// This is also the starting and largest size in ShowRowText's shrinking loop.
constexpr qint16 RowFontSize = 11; // the caption rows' size when their text fits

// Reads the 0x00BBGGRR layout: the low byte is red, the next byte green and the third byte blue,
// so 0x0000FF gives pure red; the top byte is dropped.
QColor ToQColor(qint32 colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Translates through StringMod; the text is read with fromLatin1, so it must be Latin-1.
QString Tr(const char* text) {
    return StringMod::Translate(QString::fromLatin1(text));
}

// A track's status takes the size of its new text and keeps its edge beside the title: its left edge,
// or its right edge under right to left (the window is mirrored before any status is written).
void ShowStatus(QLabel* status, const QString& text, const QString& colour) {
    // The right edge is read before the resize because adjustSize changes the width; the +1 is
    // needed since QRect::right is x + width − 1. Example: x 100 and width 50 give right 149;
    // after growing to width 80 the label moves to x 149 − 80 + 1 = 70, and its right edge is
    // still 149.
    const int right = status->geometry().right();
    status->setText(text);
    status->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    status->adjustSize();
    if (BaseMod::RightToLeft)
        status->move(right - status->width() + 1, status->y());
}

} // namespace

// These flags give the dialog a title bar and a close button only, with no minimize or maximize
// button.
SubtitlesFrm::SubtitlesFrm(VideoFrm* video)
    : QDialog(video, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_video(video) {
    setObjectName(QStringLiteral("SubtitlesFrm"));
    setCaptionW(QStringLiteral("Subtitle Settings"));
    setModal(true);
    setFixedSize(ToPixelsX(7080), ToPixelsY(7875));
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 11.25));
    FixedDialog::WhiteBackground(this);
    Parent = video;

    // Places a label at twip coordinates and sizes it to its text; bold is set before adjustSize
    // so that the width fits the bold glyphs.
    auto label = [](QWidget* parent, const QString& text, int left, int top, bool bold = false) {
        auto* l = new QLabel(text, parent);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        l->move(ToPixelsX(left), ToPixelsY(top));
        l->adjustSize();
        return l;
    };
    auto smallFont = [](QWidget* w) { w->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 9.75)); };

    // Thin strips: along the top edge, above "Settings:", and behind the two buttons.
    const struct {
        int top, height;
        const char* colour;
    } strips[] = {{0, 60, "#0084ff"}, {2430, 15, "#d4d4d4"}, {7200, 675, "#f0f0f0"}};
    // Each strip spans the whole dialog width and is at least one pixel high, even where its twip
    // height rounds to 0. Clicks pass through to whatever lies under it. The strips are created
    // before the other children, so every later control stacks above them.
    for (const auto& strip : strips) {
        auto* w = new QWidget(this);
        w->setObjectName(QStringLiteral("Strip"));
        w->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(strip.colour)));
        w->setGeometry(0, ToPixelsY(strip.top), width(), std::max(1, ToPixelsY(strip.height)));
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    label(this, Tr("Load Subtitle Files:"), 90, 240, true)->setObjectName(QStringLiteral("Label3"));
    // Both track rows are built the same way, 750 twips apart; i is the track index into
    // SubtitlesMod's per-track arrays.
    for (int i : {0, 1}) {
        const int top = i == 0 ? 795 : 1545;
        subLbl[i] = label(this, StringMod::Translate(QStringLiteral("Subtitles File #%1").arg(i + 1)), 240, top);
        subLbl[i]->setObjectName(QStringLiteral("subLbl%1").arg(i));
        // After the row's title, also where the title is wider than the design's font made it.
        StatusLbl[i] = label(this, QString(), 1980, top);
        StatusLbl[i]->move(std::max(StatusLbl[i]->x(), subLbl[i]->geometry().right() + ToPixelsX(120)),
                           StatusLbl[i]->y());
        StatusLbl[i]->setObjectName(QStringLiteral("StatusLbl%1").arg(i));

        BrowseSubFile[i] = new cmd(this);
        BrowseSubFile[i]->setObjectName(QStringLiteral("BrowseSubFile%1").arg(i));
        BrowseSubFile[i]->setGeometry(ToPixelsX(5115), ToPixelsY(top), ToPixelsX(555), ToPixelsY(495));
        BrowseSubFile[i]->setPictureNormal(
            Picture::FromImage(MenuIcons::Icon(QStringLiteral("browse")).pixmap(16, 16).toImage()));
        BrowseSubFile[i]->setToolTip(Tr("Browse subtiltes file or directly drag and drop it here"));
        BrowseSubFile[i]->setFocusPolicy(Qt::NoFocus);

        SubShowCheck[i] = new QCheckBox(Tr("Show"), this);
        SubShowCheck[i]->setObjectName(QStringLiteral("SubShowCheck%1").arg(i));
        smallFont(SubShowCheck[i]);
        SubShowCheck[i]->move(ToPixelsX(5880), ToPixelsY(top));
        SubShowCheck[i]->adjustSize();

        LastSubText[i] = new ListCMD(this);
        LastSubText[i]->setObjectName(QStringLiteral("LastSubText%1").arg(i));
        LastSubText[i]->setGeometry(ToPixelsX(240), ToPixelsY(top + 270), ToPixelsX(4695), ToPixelsY(300));
        LastSubText[i]->setFontSize(RowFontSize);
        LastSubText[i]->setFontColor(qint32(0xC00000));
        LastSubText[i]->setBackColor(OleColor::RGB(240, 240, 240));
        LastSubText[i]->setDisableHoverEffect(true);
        LastSubText[i]->setCentered(false);

        // These four controls carry the row's index as the "track" property, which eventFilter
        // uses to accept drags and drops for that row; the Show box has no such property.
        for (QWidget* target : {static_cast<QWidget*>(BrowseSubFile[i]), static_cast<QWidget*>(LastSubText[i]),
                                static_cast<QWidget*>(StatusLbl[i]), static_cast<QWidget*>(subLbl[i])}) {
            target->setProperty("track", i);
            target->setAcceptDrops(true);
            target->installEventFilter(this);
        }
        // i is captured by value, so each button loads into its own track.
        connect(BrowseSubFile[i], &cmd::Click, this, [this, i] { BrowseSubFile_Click(i); });
        // The Show box writes SubtitlesMod's shown flag at once; Form_QueryUnload writes it again
        // from the box when the window closes.
        connect(SubShowCheck[i], &QCheckBox::clicked, this,
                [i](bool checked) { SubtitlesMod::SubtitleTrackShown[i] = checked; });
    }

    label(this, Tr("Settings:"), 90, 2565, true)->setObjectName(QStringLiteral("Label2"));
    AutoShowSubtitlesPreviewWindowCheck = new QCheckBox(Tr("Auto show subtitles window when play video"), this);
    AutoShowSubtitlesPreviewWindowCheck->setObjectName(QStringLiteral("AutoShowSubtitlesPreviewWindowCheck"));
    AutoShowSubtitlesPreviewWindowCheck->move(ToPixelsX(270), ToPixelsY(3105));
    AutoShowSubtitlesPreviewWindowCheck->adjustSize();

    subLbl[2] = label(this, Tr("Font Size:"), 270, 3600);
    subLbl[2]->setObjectName(QStringLiteral("subLbl2"));
    FSCombo = new QComboBox(this);
    FSCombo->setObjectName(QStringLiteral("FSCombo"));
    smallFont(FSCombo);
    // The size is chosen from the list: typed characters are thrown away, a stored size still shows.
    FSCombo->setEditable(true);
    FSCombo->lineEdit()->setReadOnly(true);
    // addItems leaves the edit text on the first item; LoadSubtitleSettings later writes the
    // stored size over it.
    FSCombo->addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16")});
    // The height comes from the combo's own size hint rather than a twip value, so the font
    // decides it.
    FSCombo->setGeometry(ToPixelsX(2550), ToPixelsY(3570), ToPixelsX(1095), FSCombo->sizeHint().height());

    label(this, Tr("Font Color:"), 270, 4065)->setObjectName(QStringLiteral("Label9"));
    label(this, Tr("Back Color:"), 270, 4560)->setObjectName(QStringLiteral("Label10"));
    FColor = new QLabel(this);
    FColor->setObjectName(QStringLiteral("FColor"));
    FColor->setGeometry(ToPixelsX(2550), ToPixelsY(4080), ToPixelsX(1095), ToPixelsY(375));
    BColor = new QLabel(this);
    BColor->setObjectName(QStringLiteral("BColor"));
    BColor->setGeometry(ToPixelsX(2550), ToPixelsY(4560), ToPixelsX(1095), ToPixelsY(375));
    // The two boxes show their colour through the palette's Window role with autoFillBackground,
    // and the event filter turns a left-button release on either box into a colour dialog.
    for (QLabel* box : {FColor, BColor}) {
        box->setFrameShape(QFrame::Box);
        box->setAutoFillBackground(true);
        box->setCursor(Qt::PointingHandCursor);
        box->installEventFilter(this);
    }

    // Two layout choices. Clicking one stores its index in MediaMod::SubtitleLayoutMode straight
    // away; SaveSubtitleSettings writes it to the settings only on Apply.
    for (int i : {0, 1}) {
        ModeOption[i] = new QRadioButton(StringMod::Translate(QStringLiteral("Mode %1").arg(i + 1)), this);
        ModeOption[i]->setObjectName(QStringLiteral("ModeOption%1").arg(i));
        smallFont(ModeOption[i]);
        ModeOption[i]->move(ToPixelsX(i == 0 ? 270 : 2550), ToPixelsY(5010));
        ModeOption[i]->adjustSize();
        connect(ModeOption[i], &QRadioButton::clicked, this, [i] { MediaMod::SubtitleLayoutMode = i; });

        // Each frame is a small grey sketch of its mode's layout holding two caption labels; both
        // frames share the object name "Frame1".
        Frame1[i] = new QWidget(this);
        Frame1[i]->setObjectName(QStringLiteral("Frame1"));
        Frame1[i]->setGeometry(ToPixelsX(i == 0 ? 270 : 2550), ToPixelsY(5475), ToPixelsX(1815), ToPixelsY(1575));
        Frame1[i]->setStyleSheet(QStringLiteral("background: #808080;"));
        // Rows are indexed by mode and columns by label (k 0 is "Subtitles 2", k 1 is "Subtitles
        // 1"). "Subtitles 2" sits at 1080 in Mode 1 and at 45 in Mode 2; "Subtitles 1" is at 1350
        // in both.
        const int tops[2][2] = {{1080, 1350}, {45, 1350}};
        for (int k : {0, 1}) {
            QLabel* sketch = label(Frame1[i], Tr(k == 0 ? "Subtitles 2" : "Subtitles 1"), 0, tops[i][k]);
            sketch->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            smallFont(sketch);
            sketch->adjustSize();
            // The lower caption keeps its whole line inside the sketch.
            sketch->move((Frame1[i]->width() - sketch->width()) / 2,
                         qMin(ToPixelsY(tops[i][k]), Frame1[i]->height() - sketch->height()));
        }
    }
    // Mode 1 is the default; LoadSubtitleSettings checks the stored mode instead when it is 0 or
    // 1.
    ModeOption[0]->setChecked(true);

    // Makes a bold white-text NewCMD button of the given type on the bottom row; the two buttons
    // differ only in name, text, type and left edge.
    auto button = [this](const char* name, const char* text, int type, int left) {
        auto* b = new NewCMD(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setButtonType(type);
        b->setCaption(Tr(text));
        b->setFontBold(true);
        b->setFontSize(11);
        b->setFontColor(OleColor::RGB(255, 255, 255));
        b->setFontHoverColor(OleColor::RGB(255, 255, 255));
        b->setGeometry(ToPixelsX(left), ToPixelsY(7290), ToPixelsX(1440), ToPixelsY(525));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    ApplyCmd = button("ApplyCmd", "Apply", 7, 840);
    CancelCmd = button("CancelCmd", "Cancel", 4, 4800);
    connect(ApplyCmd, &cmd::Click, this, &SubtitlesFrm::ApplyCmd_Click);
    connect(CancelCmd, &cmd::Click, this, &SubtitlesFrm::CancelCmd_Click);

    // The filter is installed on the whole application rather than on the dialog. Key events go to
    // the focused child, drops to the row controls and releases to the colour boxes, and
    // eventFilter sorts them out. The destructor removes the filter.
    qApp->installEventFilter(this);

    // Form_Load
    for (QLabel* status : StatusLbl)
        status->clear();
    FormsModule::TranslateForm(this);
    MirrorControls();
    LoadSubtitleSettings();
    // Centres the dialog on the video window's centre, passing that point and the frame size
    // through ScreenPlacement::OnScreen; a hidden or missing video window leaves the default
    // position.
    if (video && video->isVisible())
        move(ScreenPlacement::OnScreen(video->geometry().center() - rect().center(), frameGeometry().size(), video));
}

SubtitlesFrm::~SubtitlesFrm() {
    // Undoes the installEventFilter on qApp from the constructor.
    qApp->removeEventFilter(this);
}

// Keeps the number for saving and for the colour dialog, and shows it as the box's Window colour;
// box 0 is the font colour and box 1 the back colour.
void SubtitlesFrm::setColour(int box, qint32 colour) {
    m_colour[box] = colour;
    QLabel* target = box == 0 ? FColor : BColor;
    QPalette p = target->palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    target->setPalette(p);
}

// Fills the controls from the stored settings and from SubtitlesMod's per-track state. Each Number
// call falls back to the given text when the setting is missing; for example, with no SubsFS
// stored the combo shows "14".
void SubtitlesFrm::LoadSubtitleSettings() {
    AutoShowSubtitlesPreviewWindowCheck->setChecked(
        SubtitleSettings::Number(QStringLiteral("AutoShowSubtitlesPreviewWindow"), QStringLiteral("0")) == 1);
    MediaMod::SubtitleLayoutMode = SubtitleSettings::Number(QStringLiteral("VPlayerMode"), QStringLiteral("0"));
    FSCombo->setEditText(QString::number(SubtitleSettings::Number(QStringLiteral("SubsFS"), QStringLiteral("14"))));
    setColour(0, SubtitleSettings::Number(QStringLiteral("SubsFC"), QStringLiteral("0")));
    setColour(1, SubtitleSettings::Number(QStringLiteral("SubsBC"), QStringLiteral("65535")));
    // A stored mode other than 0 or 1 still goes into SubtitleLayoutMode, but Mode 1 stays
    // checked.
    if (MediaMod::SubtitleLayoutMode == 0 || MediaMod::SubtitleLayoutMode == 1)
        ModeOption[MediaMod::SubtitleLayoutMode]->setChecked(true);
    for (int i : {0, 1}) {
        SubShowCheck[i]->setChecked(SubtitlesMod::SubtitleTrackShown[i]);
        SubShowCheck[i]->setEnabled(SubtitlesMod::SubtitleTrackLoaded[i]);
        if (SubtitlesMod::SubtitleTrackLoaded[i]) {
            ShowStatus(StatusLbl[i], Tr("Loaded"), QStringLiteral("rgb(0, 192, 0)"));
            // The row shows the first line, the part before "<br>", of the cue now on screen; when
            // no cue is shown it uses the track's first caption instead.
            const QString shown = SubtitlesMod::ShownCues[i].CaptionText;
            ShowRowText(i, StringMod::TextBefore(shown.isEmpty() ? SubtitlesMod::FirstCaptionText[i] : shown,
                                                 QStringLiteral("<br>")));
        } else {
            ShowStatus(StatusLbl[i], Tr("Empty"), QStringLiteral("red"));
            ShowRowText(i, Tr("Tip: Drag and drop subtitle file here to load"));
        }
        LastSubText[i]->redraw();
    }
}

void SubtitlesFrm::ShowRowText(int track, const QString& text) {
    // The row's 11 pt is made smaller, down to 8 pt, until the whole line fits (a wide font clips the tip).
    ListCMD* row = LastSubText[track];
    row->setCaption(text);
    // Example: a caption 260 px wide in a 240 px row tries 11, 10, 9 and then 8 pt and stops at
    // the first size that fits; if none fits, it stays at 8 pt.
    for (qint16 size = RowFontSize; size >= 8; --size) {
        row->setFontSize(size);
        if (row->CaptionWidth() <= row->width())
            break;
    }
}

// Copies the chosen file to MediaFolder + the video file's BaseName + ".txt", with "_2" before
// ".txt" for track 1, then loads the track from that copy. For a BaseName of "clip", track 0 gives
// "clip.txt" and track 1 gives "clip_2.txt".
void SubtitlesFrm::CaptureSubtitlesFile(int track, const QString& path) {
    try {
        if (!m_video || (track != 0 && track != 1))
            return;
        // The row is emptied first, so a failed copy leaves it blank instead of showing the old
        // track's caption.
        LastSubText[track]->setCaption(QString());
        LastSubText[track]->redraw();
        const QString target = BaseMod::MediaFolder + FileHandlingMod::BaseName(m_video->m_VideoFileName()) +
                               (track == 1 ? QStringLiteral("_2") : QString()) + QStringLiteral(".txt");
        // This is set before the copy, so even a failed copy marks the track as taken in this
        // window; Form_QueryUnload refreshes the list for it only when the track also counts as
        // loaded.
        FileLoadedHere[track] = true;
        if (!FileHandlingMod::CopyFileOver(path, target))
            return;
        SubShowCheck[track]->setChecked(true);
        SubShowCheck[track]->setEnabled(true);
        ShowStatus(StatusLbl[track], Tr("Loaded"), QStringLiteral("rgb(0, 192, 0)"));
        // The loaded flag follows whether the copy exists, and the file is parsed into the track
        // only when it does.
        SubtitlesMod::SubtitleTrackLoaded[track] = FileHandlingMod::FileExists(target);
        // Stays set until the window closes: media requests wait meanwhile.
        MediaMod::MediaBusy = true;
        if (SubtitlesMod::SubtitleTrackLoaded[track])
            SubtitlesMod::LoadSubtitlesFile(qint16(track), target);
        // Shows the first line of the track's first caption, as FirstCaptionText now holds it.
        ShowRowText(track, StringMod::TextBefore(SubtitlesMod::FirstCaptionText[track], QStringLiteral("<br>")));
        LastSubText[track]->redraw();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void SubtitlesFrm::BrowseSubFile_Click(int track) {
    // The window is disabled while the modal browse dialog runs. The guard re-enables it on every
    // way out, and the QPointer skips both that and the load if the window was destroyed in the
    // meantime.
    setEnabled(false);
    QPointer<SubtitlesFrm> self(this);
    auto enable = qScopeGuard([self] {
        if (self)
            self->setEnabled(true);
    });
    const QString path = FormsModule::ShowBrowseDialog(true, Tr("Open"), QString(),
                                                       QStringLiteral("Subtiles files (*.srt;*.vtt)|*.srt;*.vtt"));
    if (self && !path.isEmpty())
        CaptureSubtitlesFile(track, path);
}

void SubtitlesFrm::pickColour(int box) {
    QLabel* target = box == 0 ? FColor : BColor;
    // The colour dialog gets the box and the current colour as text and leaves its answer in
    // FormsModule::DialogResult; "-1" or any text that is not a number keeps the old colour.
    FormsModule::ShowColorDialogFrm(target, QString::number(m_colour[box]));
    if (FormsModule::DialogResult != QLatin1String("-1")) {
        bool ok = false;
        const qint32 colour = FormsModule::DialogResult.toInt(&ok);
        if (ok)
            setColour(box, colour);
    }
}

// Writes every setting from the controls: the font size as the combo's text as it stands, and the
// colours and mode as decimal numbers.
void SubtitlesFrm::SaveSubtitleSettings() {
    SubtitleSettings::Save(QStringLiteral("AutoShowSubtitlesPreviewWindow"),
                           AutoShowSubtitlesPreviewWindowCheck->isChecked() ? QStringLiteral("1")
                                                                            : QStringLiteral("0"));
    SubtitleSettings::Save(QStringLiteral("VPlayerMode"), QString::number(MediaMod::SubtitleLayoutMode));
    SubtitleSettings::Save(QStringLiteral("SubsFS"), FSCombo->currentText());
    SubtitleSettings::Save(QStringLiteral("SubsFC"), QString::number(m_colour[0]));
    SubtitleSettings::Save(QStringLiteral("SubsBC"), QString::number(m_colour[1]));
}

// Only Apply saves. close() on a visible QDialog goes through reject to done, like every other way
// of closing.
void SubtitlesFrm::ApplyCmd_Click() {
    SaveSubtitleSettings();
    close();
}

void SubtitlesFrm::CancelCmd_Click() {
    close();
}

// The flag makes Form_QueryUnload run only once, even if done is reached again; QDialog::done
// still runs every time.
void SubtitlesFrm::done(int result) {
    if (!m_closing) {
        m_closing = true;
        Form_QueryUnload();
    }
    QDialog::done(result);
}

// Runs as the window closes, with the wait cursor shown and media marked busy. The guard restores
// the cursor and clears MediaBusy on every exit, including the early return, which also clears the
// MediaBusy that CaptureSubtitlesFile left set.
void SubtitlesFrm::Form_QueryUnload() {
    using namespace SubtitlesMod;
    MediaMod::MediaBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] {
        QApplication::restoreOverrideCursor();
        MediaMod::MediaBusy = false;
    });
    try {
        for (int i : {0, 1})
            SubtitleTrackShown[i] = SubShowCheck[i]->isChecked();
        // The preview button is enabled only while at least one track is loaded.
        if (m_video)
            m_video->SubtitlesPreviewCMD->setEnabled(SubtitleTrackLoaded[0] || SubtitleTrackLoaded[1]);
        // With no subtitles window open there is no list to update.
        if (!SubtitlesWindowOpen)
            return;
        // The first pass closes the list if it shows a track that is no longer loaded; Loaded() is
        // asked again each round because the previous round may have unloaded the list.
        for (int i : {0, 1}) {
            SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded();
            if (list && list->currentSubIndex == i && !SubtitleTrackLoaded[i])
                list->Unload();
        }
        // The second pass reloads the list's data only for the track it shows, and only when that
        // track is loaded and its file was taken in this window.
        for (int i : {0, 1}) {
            SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded();
            if (list && SubtitleTrackLoaded[i] && list->currentSubIndex == i && FileLoadedHere[i])
                list->SubtilesPreviewCtl1->setData(qint16(i));
        }
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// Under right to left each direct child's x becomes width − (x + child width): a 100 px wide
// control at x 20 in a 500 px dialog moves to x 380. Child windows are left where they are.
void SubtitlesFrm::MirrorControls() {
    if (!BaseMod::RightToLeft)
        return;
    // The labels inside the sketches keep their places; everything else is mirrored.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        child->move(width() - (child->x() + child->width()), child->y());
    }
}

void SubtitlesFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc act at their release (see Form_KeyUp), never at the press as dialogs otherwise do.
    const int key = platform::Keys::ToVirtualKey(event);
    if (key == 13 || key == 27) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter or Esc counts only when its own press was the last key seen and had shift state 0. The
// stored press is cleared either way, so a release without a matching press does nothing.
void SubtitlesFrm::Form_KeyUp(int keyCode) {
    const bool counts = (keyCode == 13 || keyCode == 27) && LastKeyCode == keyCode && LastShift == 0;
    LastKeyCode = LastShift = -1;
    if (!counts)
        return;
    if (keyCode == 27)
        CancelCmd_Click();
    else
        ApplyCmd_Click();
}

// Receives events for every object in the application; each case first checks that the event
// belongs to this window.
bool SubtitlesFrm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The key as it reaches the focus, in this window only (the key preview).
        QWidget* focus = QApplication::focusWidget();
        // Only the focused object passes, or the dialog itself when nothing has focus, and only
        // when that focus lies inside this dialog; keys in other windows go on untouched.
        if (watched != (focus ? focus : this) || (focus && focus != this && !isAncestorOf(focus)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeats are skipped so that a held key neither overwrites nor repeats the press and
        // release pair.
        if (key->isAutoRepeat())
            return false;
        if (event->type() == QEvent::KeyPress) {
            LastKeyCode = platform::Keys::ToVirtualKey(key);
            LastShift = platform::Keys::ShiftState(key->modifiers());
        } else {
            Form_KeyUp(platform::Keys::ToVirtualKey(key));
        }
        // Returning false lets the key go on to its widget as usual.
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Only row controls carrying "track" take a drag, and only one that holds URLs; the kind
        // of file is checked at the drop.
        if (watched->property("track").isValid()) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        return false;
    case QEvent::Drop:
        // The proposed action is accepted before the file is checked, so a drop that AcceptedFile
        // rejects still counts as taken. The window is disabled during the load, as with Browse.
        if (const QVariant track = watched->property("track"); track.isValid()) {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->acceptProposedAction();
            setEnabled(false);
            QPointer<SubtitlesFrm> self(this);
            auto enable = qScopeGuard([self] {
                if (self)
                    self->setEnabled(true);
            });
            const QString path = SubtitleDrop::AcceptedFile(drop->mimeData());
            if (!path.isEmpty())
                CaptureSubtitlesFile(track.toInt(), path);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // A left-button release on a colour box opens its dialog; releases of every button on the
        // boxes are consumed so nothing else sees them.
        if (watched == FColor || watched == BColor) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                pickColour(watched == FColor ? 0 : 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}
