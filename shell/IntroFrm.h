#pragma once

#include <QHash>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <functional>

class CardSetBrowserScreen;
class HostedScreen;
class CardSetsList;
class KeyDownRecord;
class MyGifCtl;
class MyProgressBar;
class NewCMD;
class PlainTextBox;
class ClipboardCtl;
class QLabel;
class QLineEdit;
class QMimeData;
class ShadowStrip;
class SharedAudioPlayer;
class StatisticsPanel;
class StudyScreen;
class cmd;
class wbPreview;

namespace platform {
class WindowEndpoint;
}

// The program's main window: it lives for the whole run and shows one face at a time by its Mode
// (MainWindowMode: 0 card-set list, 1 card-set overview, 3 statistics, 4 browser, 5 study). It opens
// maximised with its busy overlay up; its first activation starts the deferred start, which opens
// the card database and fills the card-set list. Sizes are twips.
//
// Closing: a close by the user (close box, Esc, File > Exit) from the browser or the study screen
// returns to the list; from the other faces it asks the exit question. A close by the program
// (logout, shutdown, a termination signal) asks nothing. Either is refused while the window works.
class IntroFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit IntroFrm(QWidget* parent = nullptr);
    ~IntroFrm() override;

    // Public variables read and written by other windows.
    qint32 Mode = 0;
    qint32 PreviousMode = 0;
    qint32 SelectedCardSetID = 0;
    QString NewDeckName;
    // The card set the last AddNewDeck created; 0 when it created none.
    qint32 NewDeckID = 0;
    QString ExportToPath;
    QString ExportListID;
    bool ReloadAllCardSetsAfterChangingDataFolderLocation = false;

    // The one hidden audio player of the program (its own child); the program's main installs it as the
    // media commands' audio player.
    SharedAudioPlayer* Audio() const { return m_audio; }
    // The window title; the window navigation sets the card set's name or the product name.
    QString CaptionW() const { return m_captionW; }
    void setCaptionW(const QString& text);

    // The hosted screens. The program's main hands over their maker, which runs at their first use or
    // in the idle time after the list shows: their pages start the browser engine, which must not hold
    // up the list. The setters take made screens (the maker calls them).
    void setScreenMaker(std::function<void(IntroFrm*)> make);
    void setCardSetBrowserScreen(CardSetBrowserScreen* screen);
    void setStudyScreen(StudyScreen* screen);
    CardSetBrowserScreen* CardSetBrowserCtl1();
    StudyScreen* StudyCardSetCtl1();
    // True once the screens exist (made or handed over); asking for them does not make them.
    bool ScreensMade() const { return m_browser || m_study; }
    // Loads a hosted screen once: in the idle time after the start, or at its first use, whichever
    // comes first. False when it cannot be used yet: its load is under way further down the call
    // stack (the learner's click came during that load's wait); then() runs once that load is over.
    bool LoadHostedScreen(HostedScreen* screen, std::function<void()> then = {});

    void Form_Resize();
    void LoadIntroFrm();
    void ReloadIntroFrmList();
    void WaitingGIFVisibility(bool show);
    void Adjustmode();
    // The overview's counts of SelectedCardSetID, read again and shown.
    void CalculateAllVariables();
    // The has-work mark of every card set in the list; a card database that fails part-way is told
    // in a notice.
    void ReCalculateAllCardSetsStatus();
    // The media check of the package window.
    void CheckMediaFilesCmd();
    // The offers of the overview's continue button, as the last calculation left them.
    bool CanStudyNow() const { return m_CanStudyNow; }
    bool OfferContinueLearning() const { return m_OfferContinueLearning; }
    bool OfferReviewAhead() const { return m_OfferReviewAhead; }
    void ShowHelpPage();

    // Asks for a name and creates a card set; true when one was created.
    bool AddNewDeck();
    // Lists a card set that was just created (by the File menu or an import); selected when the list shows.
    void AddNewCardSet2List(qint32 ID, const QString& Name);
    // The card-set commands of the menus, on the set selected in the list.
    void RenameCurrentDeck();
    void DeleteCurrentDeck();
    void ResetTiming();
    void ExportCardSet();
    void ImportCardSet();
    void CheckForUpdatesCmd();
    void ChangeDataFolder();
    void ShowLanguageDialog();
    // The File menu's "Create MP3 Recordings File": the voice recordings of a chosen day joined into
    // one MP3 file where the learner wants it.
    void CreateRecordingsMp3();
    // Takes a drop of exactly one local package file: it is imported once the drop is over.
    void ImportByDrag(const QMimeData* Data);
    QString DroppedFilePath() const { return m_DroppedFilePath; }

    // The deferred start has run: the list has been painted, the start-up tips are over.
    bool Started() const { return m_started; }
    // Everything the start left for later (the hosted screens, the hidden browser pages) has loaded.
    bool WarmedUp() const { return m_warmUpStep >= WarmUpSteps && m_loadsUnderWay == 0; }
    bool Busy() const { return m_busy; }
    // Where the layout keeps a control, in twips inside its container.
    QRectF PlaceOf(const QString& control) const { return m_places.value(control); }
    // The endpoint names published in Settings\MainHwnd and HWNDS\MAIN, and in HWNDS\CCIT.
    QString WindowEndpointName() const;
    QString CommandEndpointName() const;

    // Closes the window as the user would (Esc, File > Exit): the exit question follows.
    void CloseByUser();

    // Hosted controls.
    QWidget* TopPic = nullptr;
    cmd* FileMnu = nullptr;
    cmd* SettingCMD = nullptr;
    cmd* HelpMnu = nullptr;
    QWidget* VersionNumLBL = nullptr;
    cmd* CMD4 = nullptr;
    cmd* OpenWebsiteCMD = nullptr;
    cmd* LikeCMD = nullptr;
    cmd* BackCMD = nullptr;
    cmd* BannerLBL = nullptr;
    QWidget* BackLabel2 = nullptr;
    QLabel* Label1 = nullptr;
    CardSetsList* DecksList = nullptr;
    cmd* RefreshCMD = nullptr;
    cmd* MoveCardSetUpCMD = nullptr;
    cmd* MoveCardSetDownCMD = nullptr;
    wbPreview* InstructionsCtl = nullptr;
    QWidget* Frame1 = nullptr;
    cmd* CMD3 = nullptr;
    NewCMD* NewCMD1 = nullptr;
    ShadowStrip* ShadowBarImg = nullptr;
    ShadowStrip* ShadowBar2 = nullptr;
    QWidget* Picture1 = nullptr;
    cmd* SharedListsCmd = nullptr;
    QWidget* GIFcontainer = nullptr;
    MyGifCtl* WaitingGIF = nullptr;
    cmd* notificationLBL = nullptr;
    QLineEdit* ReceiveCommandTxt = nullptr;
    PlainTextBox* PlainTextBox1 = nullptr;
    ClipboardCtl* ClipboardCtl1 = nullptr; // every editor's clipboard bridge (the program-wide ::ClipboardCtl1)

    // The card-set overview.
    QWidget* Image1 = nullptr;
    QWidget* Picture2 = nullptr;
    NewCMD* BrowseCardSetCMD = nullptr;
    NewCMD* ChangeCardSetSettings = nullptr;
    cmd* CMD2 = nullptr;
    cmd* NewCardsLBL = nullptr;
    cmd* DueCardsLBL = nullptr;
    NewCMD* NormalStudyCMD = nullptr;
    cmd* CMD1 = nullptr;
    cmd* CardsStudied2dayLBL = nullptr;
    cmd* CardsReviewed2dayLBL = nullptr;
    cmd* InfoLbl = nullptr;
    QWidget* ContinueFrame = nullptr;
    cmd* CongratesLBL = nullptr;
    NewCMD* ContinueStudyCMD = nullptr;
    MyProgressBar* CardSetStatusBar = nullptr;
    cmd* ShowStatisticsCMD = nullptr;
    // The statistics face.
    ShadowStrip* ShadowImgGray = nullptr;
    StatisticsPanel* StatisticsPic = nullptr;

    QTimer OnceAfterShowTimer;
    QTimer CLOSETOAPPLYUPDATESTimer;
    QTimer Timer1;
    QTimer ImportByDragTimer;
    QTimer OpenWebstiteBallonTimer;

signals:
    // The deferred start has ended (also when a step of it failed).
    void startUpFinished();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Form_Load();
    void installEndpoints();
    void Form_Activate();
    bool Form_KeyUp(int keyCode, int shift);
    // The close request; true when the window may close.
    bool Form_QueryUnload(bool byUser);
    void Form_Unload();
    void OnceAfterShowTimer_Timer();
    // The rest of the deferred start, once the learner sees the list.
    void AfterListShown();
    // Loads the next thing the start left for later, one at a time from the event loop.
    void WarmUpNext();
    // Runs a load that waits for a page; false when the window went meanwhile.
    bool LoadUninterrupted(const std::function<void()>& load);
    void InitMainWindow();
    // The hidden plain-text converter and the "Getting Started" page, both browser pages.
    void LoadBrowserPages();
    void ShowStartUpTips();
    void ApplyColours();
    void CLOSETOAPPLYUPDATESTimer_Timer();
    void DecksList_Click();
    void HelpMnu_Click();
    void NewCMD1_Click();
    void ReturnToPreviousMode();
    void closeByProgram();
    bool isFree() const;

    void buildControls();
    void buildOverview();
    void buildListHome();
    void FileMnu_Click();
    void SettingCMD_Click();
    void DecksList_RightClick();
    void DecksList_ListChanged();
    void ImportByDragTimer_Timer();
    void OpenWebstiteBallonTimer_Timer();
    void ReceiveCommandTxt_Change();
    void InstructionsCtl_LinkClicked(const QString& URL);
    void DisplayResultsAfterCalculations();
    void ShowStudyTodayRows(bool visible);
    void SetCompletedPercent(double percent);
    void MirrorForRightToLeft();
    void Timer1_Timer();
    void DecksList_DblClick();
    void BackCMD_Click();
    void ShowStatisticsCMD_Click();
    void ChangeCardSetSettings_Click();
    // A start button: disabled, with the wait pointer, while the session of that kind opens.
    void StartStudy(cmd* button, qint32 kind);
    // Registers a control with its designed place (twips) for the layout.
    template <class W> W* design(W* widget, const QString& name, const QRectF& place);
    void applyPlace(const QString& name, const QRectF& twips);
    void hoverTip(cmd* button, const QString& text);

    QHash<QString, QWidget*> m_controls;
    QHash<QString, QRectF> m_places;
    SharedAudioPlayer* m_audio = nullptr;
    QString m_captionW;
    QString m_DroppedFilePath;
    CardSetBrowserScreen* m_browser = nullptr;
    StudyScreen* m_study = nullptr;
    std::function<void(IntroFrm*)> m_makeScreens;
    KeyDownRecord* m_keys = nullptr;
    platform::WindowEndpoint* m_windowEndpoint = nullptr;
    platform::WindowEndpoint* m_commandEndpoint = nullptr;

    bool FirstActivation = false;
    bool m_CanStudyNow = false;
    bool m_OfferContinueLearning = false;
    bool m_OfferReviewAhead = false;
    bool m_mirrored = false;
    bool m_busy = false;
    bool m_started = false;
    bool m_pagesLoaded = false;
    static constexpr int WarmUpSteps = 3;
    int m_warmUpStep = 0;
    int m_loadsUnderWay = 0;
    // A close that came while a page loaded: 1 by the user, 2 by the program; asked again after the load.
    int m_closeAfterLoad = 0;
    // Hosted screens loading (false) or loaded (true), and what waits for a load under way.
    QHash<const HostedScreen*, bool> m_screenLoads;
    QHash<const HostedScreen*, std::function<void()>> m_afterScreenLoad;
    bool m_closeByUser = false;
    bool m_keyDownWhileBusy = false;
    bool m_unloaded = false;
};

template <class W> W* IntroFrm::design(W* widget, const QString& name, const QRectF& place) {
    widget->setObjectName(name);
    m_controls.insert(name, widget);
    applyPlace(name, place);
    return widget;
}
