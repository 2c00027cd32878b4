/*
 * A fixed dialog that looks up a typed word. It reads a translation page in a hidden browser and,
 * in direction 0 only, a dictionary page and its pronunciation recording, then hands the composed
 * HTML to the card-creation window. A lookup runs as a chain: SearchCMD_Click checks the cache,
 * Processing opens a fresh browser and navigates, ExtractGoogleTimer_Timer polls until the
 * translation is read and starts the dictionary navigation, ExtractOxfordTimer_Timer reads that
 * page and starts the download, and the NetGrab handlers compose the result. Every path ends in
 * WhenProcessFinished, which shows results and unloads, or shows a notice and resets through
 * AfterFinishProcessing. The shared flags inProcessing, LookupCancelled and NavigateError, the
 * global LangToolsBusy and the m_lookup counter let a cancel, a close or a newer lookup that
 * happens while events run stop the chain.
 */
#include "langtools/LanguageToolsFrm.h"

#include "controls/ControlHooks.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/KeyDownRecord.h"
#include "controls/MyGifCtl.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"
#include "controls/cmd.h"
#include "langtools/LangToolsFunctionsMod.h"
#include "langtools/LangToolsLog.h"
#include "langtools/netgrab/NetGrab.h"
#include "media/MediaMod.h"
#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "platform/gui/Keys.h"
#include "platform/gui/TwipsGeometry.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/MediaFileNames.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QWebEngineView>
#include <QWindow>

using OleColor::RGB;
using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace VK = platform::Keys;

namespace {

// The services the tools read; the two settings replace them (a local copy of the pages, a mirror).
const char* const DefaultTranslationRoot = "https://translate.google.com/";
const char* const DefaultDictionaryHost = "https://www.lexico.com";

// Separator between the blocks of a composed result: translation, recording marker and
// definitions.
const QString Br2 = QStringLiteral("<br><br>");

// Button pictures are written as inline SVG and turned into pictures with Picture::FromSvg in the
// constructor.
const char* const SearchIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">
<circle cx="8.5" cy="8.5" r="5.5" fill="none" stroke="#505050" stroke-width="2"/>
<path d="M12.6 12.6l5 5" stroke="#505050" stroke-width="2.4" stroke-linecap="round"/></svg>)";

const char* const CancelIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3.5 3.5l9 9M12.5 3.5l-9 9" stroke="#c03030" stroke-width="2.2" stroke-linecap="round"/></svg>)";

const char* const SwitchIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="20" viewBox="0 0 32 20">
<path d="M3 6h22M19 1.5l6 4.5-6 4.5" fill="none" stroke="#0078d7" stroke-width="2" stroke-linecap="round"
stroke-linejoin="round"/><path d="M29 14H7M13 9.5L7 14l6 4.5" fill="none" stroke="#808080" stroke-width="2"
stroke-linecap="round" stroke-linejoin="round"/></svg>)";

const char* const CardIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="16" viewBox="0 0 20 16">
<rect x="1.5" y="1.5" width="17" height="13" rx="2" fill="#ffffff" stroke="#c03030" stroke-width="1.6"/>
<path d="M5 6h10M5 10h6" stroke="#c03030" stroke-width="1.6" stroke-linecap="round"/></svg>)";

using platform::Twips::PlaceTwips;

// Gives the dialog's bordered buttons one look: a grey border that turns orange on hover, a hand
// cursor, and back and back-border colours both set to back. Callers override single colours
// afterwards, as OpenCardCMD and notificationLBL do.
cmd* MakeButton(QWidget* parent, const QString& name, qint32 back) {
    auto* button = new cmd(parent);
    button->setObjectName(name);
    button->setAndroidButton(false);
    button->setWithShadow(false);
    button->setBorder(true);
    button->setHandCursor(true);
    button->setBorderNormalColor(RGB(179, 179, 179));
    button->setBorderHoverColor(RGB(255, 121, 0));
    button->setBackColor(back);
    button->setBackBorderColor(back);
    return button;
}

// A borderless cmd used as a caption: blue 12-point text that stays blue on hover, on the window's
// grey.
cmd* MakeLabel(QWidget* parent, const QString& name) {
    auto* label = new cmd(parent);
    label->setObjectName(name);
    label->setAndroidButton(false);
    label->setWithShadow(false);
    label->setBorder(false);
    label->setFontSize(12);
    label->setFontColor(RGB(0, 0, 255));
    label->setFontHoverColor(RGB(0, 0, 255));
    label->setBackColor(RGB(240, 240, 240));
    label->setBackBorderColor(RGB(240, 240, 240));
    return label;
}

// A strip 4 pixels wide and 135 twips tall, shading from a darker grey at the top to the window
// grey at the bottom. ShadowBarImg scales it to the window width in Form_Resize.
QPixmap ShadowPicture() {
    QPixmap picture(4, ToPixelsY(135));
    QPainter p(&picture);
    QLinearGradient strip(0, 0, 0, picture.height());
    strip.setColorAt(0, QColor(190, 190, 190));
    strip.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(picture.rect(), strip);
    return picture;
}

// Matches only about:blank, the page BlankIE leaves behind. PageReadyTest never treats such a page
// as ready, and WhenProcessFinished reports it as no connection.
bool IsAboutBlank(const QUrl& url) {
    return url.scheme() == QLatin1String("about") && url.path() == QLatin1String("blank");
}

} // namespace

// Builds every control at fixed twip positions. Form_Load must run after this to translate, mirror
// and fill the language captions; Show does that. Both timers are created stopped; only Processing
// and the translation tick start them.
LanguageToolsFrm::LanguageToolsFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LanguageToolsFrm"));
    setWindowTitle(QStringLiteral("Language Tools"));
    // A fixed dialog without minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // FormWidth and FormHeight are in twips, converted to pixels for the fixed size.
    setFixedSize(ToPixelsX(FormWidth), ToPixelsY(FormHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(palette);
    setAutoFillBackground(true);
    // The application's button-face colour, as an OLE colour, is used as the back colour of the
    // Search and Open Card buttons.
    const qint32 buttonFace = OleColor::FromQColor(QApplication::palette().color(QPalette::Button));

    ShadowBarImg = new QLabel(this);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    ShadowBarImg->setScaledContents(true);
    ShadowBarImg->setPixmap(ShadowPicture());
    PlaceTwips(ShadowBarImg, 0, 0, FormWidth, 135);

    searchDBtxt = new HtmlTextBox(this);
    searchDBtxt->setObjectName(QStringLiteral("searchDBtxt"));
    searchDBtxt->setBackColor(RGB(240, 240, 240));
    searchDBtxt->setWithLangTools(true);
    PlaceTwips(searchDBtxt, 120, 120, 8535, 465);

    SearchCmd = MakeButton(this, QStringLiteral("SearchCmd"), buttonFace);
    SearchCmd->setPictureNormal(Picture::FromSvg(QByteArray(SearchIcon)));
    SearchCmd->setToolTip(StringMod::Translate(QStringLiteral("Search")));
    PlaceTwips(SearchCmd, 8640, 110, 555, 495);

    WaitingGIF = new MyGifCtl(this);
    WaitingGIF->setObjectName(QStringLiteral("WaitingGIF"));
    WaitingGIF->ReadProperties(PropertyBag());
    PlaceTwips(WaitingGIF, 8640, 120, 480, 480);
    WaitingGIF->hide();

    CancelLoadingCmd = MakeButton(this, QStringLiteral("CancelLoadingCmd"), RGB(240, 240, 240));
    CancelLoadingCmd->setPictureNormal(Picture::FromSvg(QByteArray(CancelIcon)));
    CancelLoadingCmd->setToolTip(StringMod::Translate(QStringLiteral("Cancel")));
    PlaceTwips(CancelLoadingCmd, 8640, 720, 480, 480);
    CancelLoadingCmd->hide();

    OpenCardCMD = MakeButton(this, QStringLiteral("OpenCardCMD"), buttonFace);
    OpenCardCMD->setCaption(QStringLiteral("Open Card"));
    OpenCardCMD->setFontBold(true);
    OpenCardCMD->setUnderline(true);
    OpenCardCMD->setFlash(true);
    OpenCardCMD->setFontColor(RGB(255, 0, 0));
    OpenCardCMD->setFontHoverColor(RGB(0, 0, 255));
    OpenCardCMD->setBorderNormalColor(RGB(192, 192, 192));
    OpenCardCMD->setBorderHoverColor(RGB(0, 149, 204));
    OpenCardCMD->setReversePicForR2L(true);
    OpenCardCMD->setPictureNormal(Picture::FromSvg(QByteArray(CardIcon)));
    PlaceTwips(OpenCardCMD, 120, 720, 1650, 495);
    OpenCardCMD->hide();

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAutoFillBackground(true);
    PlaceTwips(Frame1, 2213, 720, 4935, 435);
    EnglishLBL = MakeLabel(Frame1, QStringLiteral("EnglishLBL"));
    EnglishLBL->setCaption(QStringLiteral("English"));
    PlaceTwips(EnglishLBL, 0, 0, 1950, 390);
    SwitchLangsCMD = MakeButton(Frame1, QStringLiteral("SwitchLangsCMD"), RGB(240, 240, 240));
    SwitchLangsCMD->setPictureNormal(Picture::FromSvg(QByteArray(SwitchIcon)));
    SwitchLangsCMD->setReversePicForR2L(true);
    PlaceTwips(SwitchLangsCMD, 2010, 0, 870, 390);
    NativeLangLBL = MakeLabel(Frame1, QStringLiteral("NativeLangLBL"));
    PlaceTwips(NativeLangLBL, 2940, 0, 1950, 390);

    notificationLBL = MakeButton(this, QStringLiteral("notificationLBL"), RGB(240, 240, 240));
    notificationLBL->setBackColor(RGB(212, 212, 212));
    // Starts at y equal to the form height, at the bottom edge, where ShowNotice anchors its
    // tooltip. Form_Resize keeps it there, at the left, or at the right in right-to-left layouts.
    PlaceTwips(notificationLBL, 0, FormHeight, 240, 330);

    NetGrab1 = new NetGrab(this);
    // Both pages are polled every 100 ms while a lookup waits for them.
    ExtractGoogleTimer.setInterval(100);
    ExtractOxfordTimer.setInterval(100);

    connect(SearchCmd, &cmd::Click, this, &LanguageToolsFrm::SearchCMD_Click);
    connect(CancelLoadingCmd, &cmd::Click, this, &LanguageToolsFrm::CancelLoadingCmd_Click);
    connect(OpenCardCMD, &cmd::Click, this, &LanguageToolsFrm::OpenCardCMD_Click);
    connect(SwitchLangsCMD, &cmd::Click, this, &LanguageToolsFrm::SwitchLangsCMD_Click);
    connect(searchDBtxt, &HtmlTextBox::KeyPress, this, &LanguageToolsFrm::searchDBtxt_KeyPress);
    // Any edit hides Open Card, because that button is shown only for the text of the last search.
    connect(searchDBtxt, &HtmlTextBox::Change, this, [this] { OpenCardCMD->hide(); });
    connect(&ExtractGoogleTimer, &QTimer::timeout, this, &LanguageToolsFrm::ExtractGoogleTimer_Timer);
    connect(&ExtractOxfordTimer, &QTimer::timeout, this, &LanguageToolsFrm::ExtractOxfordTimer_Timer);
    connect(NetGrab1, &NetGrab::DownloadComplete, this, &LanguageToolsFrm::NetGrab1_DownloadComplete);
    connect(NetGrab1, &NetGrab::DownloadFailed, this, &LanguageToolsFrm::NetGrab1_DownloadFailed);

    Keys = new KeyDownRecord(this);
    // Key releases reach Form_KeyUp, which handles Enter and Escape outside the search box.
    Keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };
}

// A set inProcessing means AfterFinishProcessing never ran for this lookup, so the global busy
// flag would otherwise stay set for the next window.
LanguageToolsFrm::~LanguageToolsFrm() {
    // A window that goes while it looks up leaves the tools idle for the next one.
    if (inProcessing)
        FormsModule::LangToolsBusy = false;
}

void LanguageToolsFrm::Show(QWidget* owner, const QString& text) {
    // exec() runs a nested event loop in which the window may be deleted, so the QPointer is
    // tested before deleteLater.
    QPointer<LanguageToolsFrm> window = new LanguageToolsFrm(owner);
    window->Parent = owner;
    window->Form_Load();
    window->searchDBtxt->setText(text);
    window->searchDBtxt->SetFocus2();
    if (owner)
        window->move(owner->window()->frameGeometry().center() - window->rect().center());
    window->exec();
    // Each opening starts a fresh window in direction 0.
    if (window)
        window->deleteLater();
}

// ---- addresses --------------------------------------------------------------------------------

QString LanguageToolsFrm::AddressText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            out += QLatin1Char('+');
        } else if (u < 0x20 || u == 0x7F || u == u'+' || u == u'#' || u == u'?' || u == u'%' || u == u'/' ||
                   u == u'\\') {
            // The code is written as two hex digits, zero-padded, then upper-cased: U+0009 gives
            // "%09" and '/' gives "%2F". Every character sent here is below 0x80, so two digits
            // always suffice.
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// Direction 0 translates from English to langCode and 2 the other way. Any other direction gives
// an empty address, which Processing treats as a failure and cancels. The pair and the text follow
// '#', so they form the fragment. Example with "fr", direction 0 and "good day": root +
// "?hl=fr&tab=wT#en/fr/good+day".
QString LanguageToolsFrm::TranslationAddress(qint16 direction, const QString& langCode, const QString& text) {
    QString pair;
    if (direction == 0)
        pair = QStringLiteral("en/") + langCode + QLatin1Char('/');
    else if (direction == 2)
        pair = langCode + QStringLiteral("/en/");
    else
        return QString();
    const QString root = platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("LangToolsTranslationRoot"),
                                              QString::fromLatin1(DefaultTranslationRoot));
    return root + QStringLiteral("?hl=") + langCode + QStringLiteral("&tab=wT#") + pair + AddressText(text);
}

QString LanguageToolsFrm::DictionaryAddress(const QString& text) {
    const QString host = platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("LangToolsDictionaryHost"),
                                              QString::fromLatin1(DefaultDictionaryHost));
    // The text is trimmed and lower-cased before encoding, so " Hello" and "hello" ask for the
    // same page.
    return host + QStringLiteral("/en/definition/") + AddressText(StringMod::TrimBlanks(text).toLower());
}

// ---- load and layout --------------------------------------------------------------------------

void LanguageToolsFrm::Form_Load() {
    // Captions are emptied before TranslateForm and set again after it, so the language names and
    // "English" end up as set here, whatever TranslateForm did with them.
    try {
        setWindowIcon(QIcon());
        searchDBtxt->loadControls();
        Frame1->setPalette(palette());
        EnglishLBL->setCaption(QString());
        NativeLangLBL->setCaption(QString());
        FormsModule::TranslateForm(this);
        MirrorControls();
        // The switch button's picture alignment doubles as the lookup direction (Direction()), so
        // each window starts in direction 0.
        SwitchLangsCMD->setPictureAlign(0);
        NativeLangLBL->setCaption(GraphicsModule::NativeLangName);
        EnglishLBL->setCaption(QStringLiteral("English"));
        OpenCardCMD->setCaption(StringMod::Translate(QStringLiteral("Open Card")));
    } catch (...) {
        platform::LogCaught(lcLangTools(), Q_FUNC_INFO);
        // A window that half loaded still looks up.
    }
}

// Right-to-left only. Each direct child widget, except the notice label and the hidden browser,
// moves to its mirrored x, the width minus its right edge. Example: a 100-pixel control at x 20 in
// a 600-pixel window moves to x 480.
void LanguageToolsFrm::MirrorControls() {
    if (!BaseMod::RightToLeft)
        return;
    const int width = this->width();
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control == notificationLBL || control == m_ie)
            continue;
        control->move(width - (control->x() + control->width()), control->y());
    }
    // Inside the frame the controls are mirrored within the frame, so they stay in it.
    for (QWidget* control : {static_cast<QWidget*>(EnglishLBL), static_cast<QWidget*>(SwitchLangsCMD),
                             static_cast<QWidget*>(NativeLangLBL)})
        control->move(Frame1->width() - (control->x() + control->width()), control->y());
}

// Updates are off while the three controls move and on again after, so the window repaints once.
// The shadow spans the full width, the language frame is centred, and the notice stays at the
// bottom edge.
void LanguageToolsFrm::Form_Resize() {
    setUpdatesEnabled(false);
    ShadowBarImg->setGeometry(0, 0, width(), ToPixelsY(135));
    Frame1->move((width() - Frame1->width()) / 2, Frame1->y());
    notificationLBL->move(BaseMod::RightToLeft ? width() - notificationLBL->width() : 0, height());
    setUpdatesEnabled(true);
}

void LanguageToolsFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Resize();
}

void LanguageToolsFrm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Layout is redone each time the window becomes active, as well as at show.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Resize();
}

// ---- search -----------------------------------------------------------------------------------

qint16 LanguageToolsFrm::Direction() const {
    // 0 or 2, read from the switch button's picture alignment.
    return SwitchLangsCMD->PictureAlign();
}

void LanguageToolsFrm::SwitchLangsCMD_Click() {
    // Toggles between 0 and 2; any other value becomes 0.
    SwitchLangsCMD->setPictureAlign(SwitchLangsCMD->PictureAlign() == 0 ? 2 : 0);
}

// Starts a lookup for the trimmed search text. The Enter key and the exception handler also come
// here. Nothing happens while a lookup runs or when the text is blank.
void LanguageToolsFrm::SearchCMD_Click() {
    try {
        OpenCardCMD->hide();
        if (inProcessing)
            return;
        LookupCancelled = false;
        LookupText = StringMod::TrimBlanks(searchDBtxt->Text());
        searchDBtxt->setText(LookupText);
        OpenCardCMD->hide();
        if (LookupText.isEmpty())
            return;
        // Open Card appears only when some card set already holds a card whose front is this text.
        if (NewDBFunctionsMod::SearchAllCardSetsByCardFrontText(LookupText))
            OpenCardCMD->show();

        const Dictionary& cache =
            Direction() == 0 ? FormsModule::LangToolsResultsCache : FormsModule::LangToolsReverseResultsCache;
        // Cache entries look like "False,html" or "True,html" (see DisplayResults). Only an entry
        // whose first field, trimmed and lower-cased, is not "true" is used: it opens the card
        // window at once and unloads. Results that came with an error are looked up again.
        if (cache.Exists(LookupText)) {
            const QString entry = cache.Item(LookupText).toString();
            if (StringMod::TrimBlanks(StringMod::FirstCommaField(entry)).toLower() != QLatin1String("true")) {
                PutResults(getTxtAfterComma(entry));
                Unload();
                return;
            }
        }

        // The busy state: the spinner and Cancel replace Search, and the direction and the text
        // are locked until AfterFinishProcessing.
        FormsModule::LangToolsBusy = true;
        SearchCmd->hide();
        WaitingGIF->show();
        CancelLoadingCmd->show();
        SwitchLangsCMD->setEnabled(false);
        WaitingGIF->PlayAction();
        searchDBtxt->setLocked(true);
        // The recording's file name is chosen now; a file is written under it only when the
        // download completes.
        Processing(Direction(), FileHandlingMod::NewMediaFileName(QStringLiteral("mp3"), QStringLiteral("i_")),
                   GraphicsModule::TranslationLangCode);
    } catch (...) {
        platform::LogCaught(lcLangTools(), Q_FUNC_INFO);
        CancelLoadingCmd_Click();
    }
}

// Returns at once while a lookup runs. ResetDefaults stops both timers and clears the last
// results. m_lookup is incremented, so timer ticks of an older lookup that are still on the stack
// see they are no longer current.
void LanguageToolsFrm::Processing(qint16 Switch, const QString& PronunciationFileName,
                                  const QString& TranslationLangCode) {
    if (inProcessing)
        return;
    try {
        ResetDefaults();
        LookupDirection = Switch;
        LookupResult.clear();
        inProcessing = true;
        PronunciationFile = PronunciationFileName;
        ++m_lookup;
        // A fresh page for every lookup: a text that differs only after "#" would otherwise be a jump
        // inside the old page rather than a new one.
        InitiateIE();
        const QString address = TranslationAddress(Switch, TranslationLangCode, LookupText);
        // No address (an unknown direction) or no browser (cancelled inside InitiateIE) ends the
        // lookup as cancelled.
        if (address.isEmpty() || !m_ie) {
            CancelLoadingCmd_Click();
            return;
        }
        // Navi runs window events, during which a cancel or a close can end this lookup or delete
        // the window.
        const QPointer<LanguageToolsFrm> self(this);
        Navi(address);
        // A cancel while the navigation let events run has already ended the lookup.
        if (!self || LookupCancelled)
            return;
        // A navigation refused at once blanks the page and finishes. With LookupResult empty and
        // NavigateError set, WhenProcessFinished shows the no-connection notice.
        if (NavigateError) {
            BlankIE();
            WhenProcessFinished();
        } else if (inProcessing) {
            // Only a lookup still marked as running gets the polling timer.
            ExtractGoogleTimer.start();
        }
    } catch (...) {
        platform::LogCaught(lcLangTools(), Q_FUNC_INFO);
        CancelLoadingCmd_Click();
    }
}

// Leaves LookupResult, LookupText, NavigateError and LookupCancelled alone; the callers set those
// themselves.
void LanguageToolsFrm::ResetDefaults() {
    PronunciationFile.clear();
    ExtractGoogleTimer.stop();
    ExtractOxfordTimer.stop();
    inProcessing = false;
    m_DefinitionsAndExamples.clear();
    m_GoogleTranslation.clear();
    m_Prononciation_download_link.clear();
    m_AudioFileTag.clear();
}

// ---- the hidden browser -----------------------------------------------------------------------

platform::Browser* LanguageToolsFrm::IE() const {
    return m_ie;
}

// Always drops the current browser first. After a cancel it returns with m_ie null, which Navi and
// Processing treat as nothing to load.
void LanguageToolsFrm::InitiateIE() {
    QuitIE();
    NavigateError = false;
    if (LookupCancelled)
        return;
    auto* browser = new platform::Browser(this, platform::Browser::Content::Remote);
    browser->hide();
    // The page lays itself out at a usual size, although nobody sees it.
    browser->resize(1024, 768);
    // Only navigation errors are signalled; readiness is polled by the timers through
    // PageReadyTest.
    connect(browser, &platform::Browser::navigateError, this, &LanguageToolsFrm::IE_NavigateError);
    m_ie = browser;
}

// Disconnecting before stopping means a late navigateError from the old page cannot mark the next
// lookup as failed.
void LanguageToolsFrm::QuitIE() {
    FormsModule::CloseHiddenBrowserWindows();
    if (!m_ie)
        return;
    platform::Browser* browser = m_ie;
    m_ie = nullptr;
    browser->disconnect(this);
    browser->view()->stop();
    // Later: a script of the page's readers may still be waiting on it further up the stack.
    browser->deleteLater();
}

void LanguageToolsFrm::Navi(const QString& URL) {
    if (LookupCancelled || !m_ie)
        return;
    NavigateError = false;
    // PageReadyTest compares the address with this one to tell a finished new page from the old
    // one.
    LocationBeforeNavigation = m_ie->location().toString();
    const QUrl url(URL, QUrl::TolerantMode);
    if (url == m_ie->location())
        m_ie->reload();
    else if (!m_ie->navigate(url))
        NavigateError = true;
    // The clock starts with the request; PageReadyTest gives up after NavigationLimitMs from here.
    m_sinceNavigation.start();
    // Events run here, including a cancel, a close or the window's deletion; every caller checks
    // for these afterwards.
    platform::DoEvents();
}

void LanguageToolsFrm::IE_NavigateError() {
    NavigateError = true;
}

void LanguageToolsFrm::BlankIE() {
    if (m_ie)
        m_ie->blank();
}

// Ready when PageHasResults finds an answer, or when the browser is idle, its navigation is done
// and its address differs from the one before navigating. An empty or about:blank location is
// never ready. m_ie is tested again because PageHasResults runs script in the page and waits while
// events run.
bool LanguageToolsFrm::PageReadyTest(qint32 kind) {
    if (!m_ie)
        return false;
    const QUrl location = m_ie->location();
    bool ready = false;
    if (!location.isEmpty() && !IsAboutBlank(location)) {
        ready = LangToolsFunctionsMod::PageHasResults(kind, m_ie) ||
                (m_ie && !m_ie->busy() && m_ie->navigationDone() && location.toString() != LocationBeforeNavigation);
    }
    // A page that never comes is a failed navigation, reported at the next tick.
    if (!ready && m_sinceNavigation.isValid() && m_sinceNavigation.elapsed() > NavigationLimitMs)
        NavigateError = true;
    return ready;
}

// ---- the two pages ----------------------------------------------------------------------------

void LanguageToolsFrm::ExtractGoogleTimer_Timer() {
    // The reads below wait while window events run; the timer must not start a second tick meanwhile.
    if (m_inGoogleTick)
        return;
    QPointer<LanguageToolsFrm> self(this);
    m_inGoogleTick = true;
    const quint64 lookup = m_lookup;
    // True while the window exists and no newer lookup has started. It is checked after every call
    // that can run events.
    const auto stillOurs = [&] { return self && lookup == m_lookup; };
    // The re-entry flag is a member of the window, so it is cleared only if the window still
    // exists.
    const auto leave = [&] {
        if (self)
            m_inGoogleTick = false;
    };
    try {
        // A failure the browser records without a signal is picked up here as well.
        if (m_ie && m_ie->navigationFailed())
            NavigateError = true;
        if (NavigateError || LookupCancelled) {
            ExtractGoogleTimer.stop();
            WhenProcessFinished();
            return leave();
        }
        const bool ready = PageReadyTest(0);
        if (!stillOurs())
            return leave();
        if (!ready || LookupCancelled)
            return leave();

        m_GoogleTranslation = LangToolsFunctionsMod::Extract_GoogleTranslation(m_ie);
        // A page that builds its result with its own scripts may need a moment.
        for (int retries = 0; stillOurs() && !LookupCancelled && m_GoogleTranslation.isEmpty() && retries < 20;
             ++retries) {
            MediaMod::WaitSeconds(0.1);
            if (!stillOurs() || LookupCancelled)
                break;
            m_GoogleTranslation = LangToolsFunctionsMod::Extract_GoogleTranslation(m_ie);
            platform::DoEvents();
        }
        if (!stillOurs())
            return leave();
        ExtractGoogleTimer.stop();
        if (LookupCancelled) {
            WhenProcessFinished();
            return leave();
        }
        // Only direction 0 goes on to the dictionary page; in direction 2 the translation alone is
        // the result.
        if (LookupDirection == 2) {
            LookupResult = m_GoogleTranslation;
            WhenProcessFinished();
            // WhenProcessFinished may already have unloaded the window, and unloading quits the
            // browser, so the page is blanked only for a window still open.
            if (self && !m_unloaded)
                BlankIE();
            return leave();
        }
        // Each page gets a fresh browser.
        InitiateIE();
        if (LookupCancelled) {
            WhenProcessFinished();
            return leave();
        }
        Navi(DictionaryAddress(LookupText));
        // A cancel while the navigation let events run has already ended the lookup: no timer may
        // start after it.
        if (!stillOurs() || LookupCancelled)
            return leave();
        // A refused dictionary navigation finishes with the translation still unset as the result.
        // WhenProcessFinished then reports no connection, since LookupResult was cleared in
        // Processing.
        if (NavigateError)
            WhenProcessFinished();
        else
            ExtractOxfordTimer.start();
    } catch (...) {
        platform::LogCaught(lcLangTools(), Q_FUNC_INFO);
        // The next tick goes on.
    }
    leave();
}

// Reads the dictionary page once it is ready. It then starts the recording's download or, with no
// recording, finishes with the translation and definitions.
void LanguageToolsFrm::ExtractOxfordTimer_Timer() {
    if (m_inOxfordTick)
        return;
    QPointer<LanguageToolsFrm> self(this);
    m_inOxfordTick = true;
    const quint64 lookup = m_lookup;
    const auto stillOurs = [&] { return self && lookup == m_lookup; };
    const auto leave = [&] {
        if (self)
            m_inOxfordTick = false;
    };
    try {
        if (m_ie && m_ie->navigationFailed())
            NavigateError = true;
        if (NavigateError || LookupCancelled) {
            ExtractOxfordTimer.stop();
            // On an error or a cancel, the translation read earlier becomes the whole result, so a
            // failed dictionary page still ends with the translation unless the lookup was
            // cancelled.
            LookupResult = m_GoogleTranslation;
            WhenProcessFinished();
            return leave();
        }
        const bool ready = PageReadyTest(2);
        if (!stillOurs() || !ready || LookupCancelled)
            return leave();
        // The audio read leaves the page untouched, so it runs before the definitions read, which
        // rewrites the page.
        m_Prononciation_download_link = LangToolsFunctionsMod::Extract_OxfordPrononciationDownloadLink(m_ie);
        // The page address is taken before the definitions read and is used below to resolve a
        // relative recording address.
        const QUrl page = m_ie ? m_ie->location() : QUrl();
        m_DefinitionsAndExamples = LangToolsFunctionsMod::Extract_OxfordDefinitionsAndExamples(m_ie);
        if (!stillOurs() || LookupCancelled)
            return leave();
        ExtractOxfordTimer.stop();
        if (!m_Prononciation_download_link.isEmpty()) {
            // The page may name the recording relative to itself; the download takes http and https only.
            // Encoded: a decoded address ("good morning.mp3") is not one the download takes.
            NetGrab1->DownloadStart(page.resolved(QUrl(m_Prononciation_download_link)).toString(QUrl::FullyEncoded));
            // The lookup ends in NetGrab1's complete or failed handler; this timer is already
            // stopped.
            return leave();
        }
        LookupResult = ComposedBack(false);
        WhenProcessFinished();
    } catch (...) {
        platform::LogCaught(lcLangTools(), Q_FUNC_INFO);
    }
    leave();
}

// With the marker: the translation block, then the recording's tag, Br2 and the definitions.
// Without it: the translation block plus the definitions when a link or definitions were found,
// otherwise the bare translation. The translation block is the translation passed through
// AppendIfNotBlank with Br2.
QString LanguageToolsFrm::ComposedBack(bool withMarker) const {
    const QString translationBlock = StringMod::AppendIfNotBlank(m_GoogleTranslation, Br2);
    if (withMarker)
        return translationBlock + m_AudioFileTag + Br2 + m_DefinitionsAndExamples;
    if (!m_Prononciation_download_link.isEmpty() || !m_DefinitionsAndExamples.isEmpty())
        return translationBlock + m_DefinitionsAndExamples;
    return m_GoogleTranslation;
}

void LanguageToolsFrm::NetGrab1_DownloadComplete() {
    if (!inProcessing || LookupCancelled)
        return;
    // A recording that could not be written gets no marker, as after a failed download.
    if (NetGrab1->SaveAs(BaseMod::MediaFolder + PronunciationFile)) {
        m_AudioFileTag = FileHandlingMod::MediaIconImgTag(PronunciationFile, 2);
        LookupResult = ComposedBack(true);
    } else {
        // NavigateError makes DisplayResults cache the entry as "True", so the next search for
        // this text looks it up again instead of using the cache.
        NavigateError = true;
        LookupResult = ComposedBack(false);
    }
    WhenProcessFinished();
}

void LanguageToolsFrm::NetGrab1_DownloadFailed() {
    if (!inProcessing || LookupCancelled)
        return;
    NavigateError = true;
    LookupResult = ComposedBack(false);
    WhenProcessFinished();
}

// ---- the end of a lookup ----------------------------------------------------------------------

void LanguageToolsFrm::WhenProcessFinished() {
    // The outcomes are tested in order: a cancel shows the Canceled notice. An empty result with
    // an error, or a browser left on about:blank, shows the no-connection notice and sets
    // NavigateError. Any other empty result shows the no-results notice. Otherwise the results go
    // to the card window and the dialog unloads without the reset. The first three paths reset the
    // controls through AfterFinishProcessing.
    if (LookupCancelled) {
        WhenProcessCanceled();
    } else if ((LookupResult.isEmpty() && NavigateError) || (m_ie && IsAboutBlank(m_ie->location()))) {
        WhenNoInternetConnection();
        NavigateError = true;
    } else if (LookupResult.isEmpty()) {
        WhenNoResults();
    } else {
        DisplayResults(LookupResult);
        Unload();
        return;
    }
    AfterFinishProcessing();
}

// A result that is blank as plain text is neither shown nor cached. The reverse direction is
// always cached. Direction 0 is cached only when the recording link, the translation and the
// definitions are all present, so partial answers are looked up again.
void LanguageToolsFrm::DisplayResults(const QString& ret) {
    if (LookupCancelled)
        return;
    if (StringMod::TrimBlanks(StringMod::HtmlToPlainText(ret)).isEmpty())
        return;
    PutResults(ret);
    // Read back by SearchCMD_Click through FirstCommaField and getTxtAfterComma; the HTML itself
    // may hold commas.
    const QString entry = (NavigateError ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(',') + ret;
    if (Direction() != 0)
        FormsModule::LangToolsReverseResultsCache.SetItem(LookupText, entry);
    else if (!m_Prononciation_download_link.isEmpty() && !m_GoogleTranslation.isEmpty() &&
             !m_DefinitionsAndExamples.isEmpty())
        FormsModule::LangToolsResultsCache.SetItem(LookupText, entry);
}

// Restores a minimised main window, hides this dialog and opens the card-creation window with the
// text and the result.
void LanguageToolsFrm::PutResults(const QString& xText) {
    if (QWidget* main = FormsModule::MainWindow; main && main->isMinimized())
        main->showNormal();
    hide();
    ControlHooks::OpenCreateCardFrm(LookupText, xText, -1);
}

// LookupCancelled is set after the browser is gone, and every tick and download handler checks it
// before going on. AfterFinishProcessing resets the controls and clears the global busy flag.
void LanguageToolsFrm::CancelLoading() {
    if (NetGrab1->Busy())
        NetGrab1->DownloadCancel();
    QuitIE();
    LookupCancelled = true;
    AfterFinishProcessing();
}

void LanguageToolsFrm::CancelLoadingCmd_Click() {
    CancelLoading();
    WhenProcessCanceled();
}

void LanguageToolsFrm::AfterFinishProcessing() {
    SearchCmd->show();
    WaitingGIF->hide();
    CancelLoadingCmd->hide();
    SwitchLangsCMD->setEnabled(true);
    searchDBtxt->setLocked(false);
    WaitingGIF->StopAction();
    FormsModule::LangToolsBusy = false;
    ResetDefaults();
}

void LanguageToolsFrm::ClearFrm() {
    searchDBtxt->setText(QString());
}

// Everything after the first comma; a text with no comma comes back whole. Example: "False,a,b"
// gives "a,b".
QString LanguageToolsFrm::getTxtAfterComma(const QString& txt) {
    const qsizetype comma = txt.indexOf(QLatin1Char(','));
    return comma < 0 ? txt : txt.mid(comma + 1);
}

void LanguageToolsFrm::ShowNotice(const QString& text) {
    if (!isVisible())
        return; // the window is on its way out
    // The notice is translated and shown for 2000 ms at the notice label.
    FormsModule::ShowToolTip(this, notificationLBL, StringMod::Translate(text), 2000, true, true);
}

void LanguageToolsFrm::WhenProcessCanceled() {
    ShowNotice(QStringLiteral("Canceled"));
}

void LanguageToolsFrm::WhenNoResults() {
    ShowNotice(QStringLiteral("Sorry, no results are found."));
}

void LanguageToolsFrm::WhenNoInternetConnection() {
    ShowNotice(QStringLiteral("Sorry, no results are found this require internet connection."));
}

// Cancels any lookup and hides the window before the card search runs. The QPointer covers the
// window being deleted during HotKeyCtlF.
void LanguageToolsFrm::OpenCardCMD_Click() {
    QPointer<LanguageToolsFrm> self(this);
    OpenCardCMD->setEnabled(false);
    CancelLoadingCmd_Click();
    hide();
    ControlHooks::HotKeyCtlF(LookupText);
    if (!self)
        return;
    OpenCardCMD->setEnabled(true);
    Unload();
}

// m_unloaded makes a second call do nothing. done(Accepted) ends the exec() in Show.
void LanguageToolsFrm::Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (inProcessing || FormsModule::LangToolsBusy)
        CancelLoading();
    QuitIE();
    done(Accepted);
}

void LanguageToolsFrm::closeEvent(QCloseEvent* event) {
    // Closing ends a running lookup: the download stops and no card window opens.
    CancelLoading();
    // Marked unloaded, so no later Unload repeats the cancel or calls done().
    m_unloaded = true;
    QuitIE();
    QDialog::closeEvent(event);
}

// ---- keys and mouse ---------------------------------------------------------------------------

void LanguageToolsFrm::searchDBtxt_KeyPress(qint16 key) {
    // Enter searches unless a lookup is running; Escape cancels a running lookup, or closes the
    // window when idle.
    if (key == VK::VK_RETURN) {
        if (!FormsModule::LangToolsBusy)
            SearchCMD_Click();
    } else if (key == VK::VK_ESCAPE) {
        if (FormsModule::LangToolsBusy)
            CancelLoadingCmd_Click();
        else
            close();
    }
}

// Returns false, leaving the key unhandled, when the dialog is disabled or the focus is in the
// search box. Otherwise enterOrEscape decides, with no Enter action and the same Escape action as
// the search box.
bool LanguageToolsFrm::Form_KeyUp(int keyCode, int shift) {
    if (!isEnabled())
        return false;
    // The search box reports its own Enter and Escape.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == searchDBtxt || searchDBtxt->isAncestorOf(focus)))
        return false;
    // An empty std::function means Enter does nothing here.
    return Keys->enterOrEscape(keyCode, shift, std::function<void()>(), [this] {
        if (FormsModule::LangToolsBusy)
            CancelLoadingCmd_Click();
        else
            close();
    });
}

void LanguageToolsFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape act at their release (Form_KeyUp), never through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

// The body drag comes first; a press it does not take goes to the dialog's own handling.
void LanguageToolsFrm::mousePressEvent(QMouseEvent* event) {
    // The window is dragged by its body.
    if (!FixedDialog::DragByBody(this, event))
        QDialog::mousePressEvent(event);
}
