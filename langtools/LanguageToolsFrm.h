#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

class HtmlTextBox;
class KeyDownRecord;
class MyGifCtl;
class NetGrab;
class QLabel;
class cmd;
namespace platform {
class Browser;
}

// "Language Tools": looks a word or a short text up on two outside pages and hands a new card to the
// create-card window. Direction 0 (English to the learner's language) reads the translation page,
// then the dictionary page (definitions, examples, a pronunciation recording, which is downloaded
// into the media folder); direction 2 reads the translation page only. What was shown is remembered
// per direction while the main window lives (FormsModule's two result caches), so the same text opens
// its card at once the next time.
//
// The pages load in a hidden remote browser (platform::Browser, Content::Remote) and are read by the
// page readers (LangToolsFunctionsMod) from two 100 ms timers. The addresses' root and host are
// https constants, replaced by the settings Setting\LangToolsTranslationRoot and
// Setting\LangToolsDictionaryHost when those are present.
class LanguageToolsFrm : public QDialog {
    Q_OBJECT
public:
    explicit LanguageToolsFrm(QWidget* parent = nullptr);
    ~LanguageToolsFrm() override;

    // The opener: a fresh window over owner with the text in its box and the focus in it, modal;
    // returns when the window has gone.
    static void Show(QWidget* owner, const QString& text);

    // The addresses of a lookup of text (the box's trimmed text) in a direction; the text enters them as
    // text, never as address syntax.
    static QString TranslationAddress(qint16 direction, const QString& langCode, const QString& text);
    static QString DictionaryAddress(const QString& text);
    // The text with blanks as "+" and the characters that would end or change an address part encoded.
    static QString AddressText(const QString& text);

    void Form_Load();
    void InitiateIE();
    void Navi(const QString& URL);
    void IE_NavigateError();
    void ResetDefaults();
    void Processing(qint16 Switch, const QString& PronunciationFileName, const QString& TranslationLangCode);
    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& text) { setWindowTitle(text); }
    void CancelLoading();
    void SearchCMD_Click();
    void CancelLoadingCmd_Click();
    void AfterFinishProcessing();
    void ClearFrm();
    static QString getTxtAfterComma(const QString& txt);
    void WhenProcessCanceled();
    void WhenNoResults();
    void WhenNoInternetConnection();
    void DisplayResults(const QString& ret);
    void PutResults(const QString& xText);
    void OpenCardCMD_Click();
    void SwitchLangsCMD_Click();
    // The direction the switch shows: 0 English to the learner's language, 2 the other way.
    qint16 Direction() const;

    // The owner the opener set (the main window); kept only.
    QPointer<QWidget> Parent;

    bool inProcessing = false;
    bool NavigateError = false;
    QString m_GoogleTranslation;
    QString m_DefinitionsAndExamples;
    QString m_Prononciation_download_link;
    QString m_AudioFileTag;

    // Lookup state.
    QString LookupText;
    qint16 LookupDirection = 0;
    QString PronunciationFile;
    QString LookupResult;
    bool LookupCancelled = false;
    QString LocationBeforeNavigation;
    // A page that has not come this long after its navigation counts as a failed navigation.
    int NavigationLimitMs = 30000;

    HtmlTextBox* searchDBtxt = nullptr;
    cmd* SearchCmd = nullptr;
    MyGifCtl* WaitingGIF = nullptr;
    cmd* CancelLoadingCmd = nullptr;
    cmd* OpenCardCMD = nullptr;
    QWidget* Frame1 = nullptr;
    cmd* EnglishLBL = nullptr;
    cmd* SwitchLangsCMD = nullptr;
    cmd* NativeLangLBL = nullptr;
    cmd* notificationLBL = nullptr;
    QLabel* ShadowBarImg = nullptr;
    NetGrab* NetGrab1 = nullptr;
    QTimer ExtractGoogleTimer;
    QTimer ExtractOxfordTimer;
    KeyDownRecord* Keys = nullptr;

    // The hidden browser of the running lookup; null when there is none.
    platform::Browser* IE() const;

    // Window sizes in twips.
    static constexpr int FormWidth = 9225;
    static constexpr int FormHeight = 1365;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BlankIE();
    void QuitIE();
    bool PageReadyTest(qint32 kind);
    void ExtractGoogleTimer_Timer();
    void ExtractOxfordTimer_Timer();
    void NetGrab1_DownloadComplete();
    void NetGrab1_DownloadFailed();
    void WhenProcessFinished();
    void MirrorControls();
    void Form_Resize();
    void Unload();
    void ShowNotice(const QString& text);
    bool Form_KeyUp(int keyCode, int shift);
    void searchDBtxt_KeyPress(qint16 key);
    // The card back for the current state of a direction-0 lookup (TB + M + D, TB + D or T).
    QString ComposedBack(bool withMarker) const;

    QPointer<platform::Browser> m_ie;
    QElapsedTimer m_sinceNavigation;
    // Counts lookups, so that a step that waited finds out whether its lookup is still the running one.
    quint64 m_lookup = 0;
    bool m_inGoogleTick = false;
    bool m_inOxfordTick = false;
    bool m_unloaded = false;
};
