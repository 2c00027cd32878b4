#pragma once

#include <QLineF>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

// The program's single balloon-tip window: an HTML text in a light-yellow framed box whose arrow
// points at a control of another window. Every window reaches it through FormsModule::ShowToolTip.
// Layout values are twips, as everywhere else; the window is drawn by us on a transparent background.
//
// Request kinds (timeout, autoFlag, showAtOnce): hover tip (1, false, false), timed hover tip
// (2000, true, false), notice (1000..5000, true, true), sticky notice with a close picture (0, true, true).
class HelpFrm : public QWidget {
    Q_OBJECT
public:
    // The one balloon window, created on first use.
    static HelpFrm* instance();

    // A free-standing balloon (for drawing it elsewhere); the program uses instance().
    explicit HelpFrm(QWidget* parent = nullptr);
    ~HelpFrm() override;

    // The whole text of the main window's download notice; also the name of its setting.
    static const QString DownloadNoticeText;

    void SetColors();
    // Requests a balloon next to target. A pending or shown balloon requested with showAtOnce stays.
    void setToolTip(QWidget* owner, QWidget* target, const QString& html, int timeoutMs, bool autoFlag,
                    bool showAtOnce);
    // Ends the pending or shown balloon.
    void cancelshow();
    // Chooses side and position from the rectangles captured at request time.
    void positionit();
    // Lays out body, page, close picture and arrow for DrawingMode.
    void drawit();
    // Sizes the window to the text.
    void SetTipText();

    // Sets the text to show without a request (for drawing the balloon elsewhere).
    void setTipTextForDrawing(const QString& html, bool withClosePicture);

    bool Auto = false;
    QPointer<QWidget> ParentHWND; // owner of the current balloon; empty when none
    QPointer<QWidget> m_ctlHWND;  // target of the current balloon; empty when none
    qint16 DrawingMode = -1;      // 1..4 below-right, below-left, above-right, above-left
    qint32 m_BackColor = 0;       // balloon colour, 0x00BBGGRR

    // Set by the main window when it loads: its sticky notices point at these two buttons.
    QPointer<QWidget> MainWindow;
    QPointer<QWidget> SharedListsCmd;
    QPointer<QWidget> OpenWebsiteCMD;

    // Read-only state, for hosts and tests.
    bool isClosePictureVisible() const { return m_closeVisible; }
    bool isShownAtOnce() const { return m_shownAtOnce; }
    QString tipText() const { return m_tipText; }
    int balloonLeft() const { return m_balloonLeft; } // twips
    int balloonTop() const { return m_balloonTop; }   // twips
    int windowWidthTwips() const { return m_width; }
    int windowHeightTwips() const { return m_height; }
    QRect closePictureRect() const; // pixels, inside the window
    QRect pageRect() const;         // pixels, inside the window

    QTimer AutoShowTimer; // delay before a notice shows (10 or 1000 ms)
    QTimer ShowTimer;     // delay before a hover tip shows (1000 ms)
    QTimer TimeOutTimer;  // time-out of a notice
    QTimer Timer1;        // tracking while shown (100 ms)

signals:
    // The download notice was closed; the main window then offers its next notice.
    void DownloadNoticeClosed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowTimer_Timer();
    void AutoShowTimer_Timer();
    void TimeOutTimer_Timer();
    void Timer1_Timer();
    void EditorDocument_onclick();
    void CloseImg_Click();
    void showAtPlace();
    bool computePlace(int targetLeft, int targetTop, int& left, int& top) const;
    void updateMask();
    QScreen* targetScreen() const;

    QTextDocument m_doc;
    QString m_tipText;
    bool m_shownAtOnce = false;
    bool m_closeVisible = false;
    bool m_wasShown = false; // the current balloon has been on the screen
    // A notice asked for while none of the program's windows was active waits for its owner's activation.
    QPointer<QWidget> m_awaitedWindow;

    // Rectangles captured at request time, twips.
    double TargetLeft = 0, TargetTop = 0, TargetWidth = 0, TargetHeight = 0;
    double OwnerLeft = 0, OwnerTop = 0, OwnerWidth = 0, OwnerHeight = 0;
    int m_balloonLeft = 0, m_balloonTop = 0;

    // Layout, twips inside the window.
    int m_width = 1200, m_height = 2000;
    int m_browserHeight = 0;
    QRect m_picture1; // the page area
    QRect m_shape1;   // the body
    QRect m_closeImg; // the close picture
    QLineF m_line1, m_line2;
    QList<QLineF> m_line3; // fan filling the arrow
};
