#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

class MyGifCtl;
class RichTextLabel;
class ShadowStrip;
class cmd;

namespace platform {
class WindowEndpoint;
}

// The splash window: shown while the program starts, it runs the start-up one second after its load.
// Until the main window exists, closing it asks whether to exit, and its unload ends the program.
// Sizes are twips.
class LoginFrm : public QWidget {
    Q_OBJECT
public:
    explicit LoginFrm(QWidget* parent = nullptr);
    ~LoginFrm() override;

    // The load: icons, the endpoint published in HWNDS\MAIN, the loading state, the caption, and the
    // timer that runs the start-up one second later.
    void Form_Load();

    // The start-up status; 3 (loading) is the only value used: setting it restarts the loading state.
    qint32 Status() const { return m_Status; }
    void setStatus(qint32 value);
    // True while the update page is fetched: the user cannot close the window meanwhile.
    bool inProcessing = false;
    // Shows the loading word and plays the busy animation.
    void LoadingState();

    // True once the window has unloaded (it is deleted later).
    bool Unloaded() const { return m_unloaded; }
    // Closes the window as the user would (Escape): the exit question may follow.
    void CloseByUser();
    // The endpoint's name, as HWNDS\MAIN holds it.
    QString EndpointName() const;

    // Rich text drawn by the toolkit: the browser engine starts only after the main window's list.
    RichTextLabel* LoginFrmStatusLbl = nullptr;
    MyGifCtl* WaitingGIF = nullptr;
    ShadowStrip* ShadowBarImg = nullptr;
    QWidget* ToReceiveFocusPicMustBeVisible = nullptr;
    QLabel* Image1 = nullptr;
    cmd* CMD4 = nullptr;
    QTimer ActionAfterShowTimer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the close may go on.
    bool Form_QueryUnload(bool byUser);
    void Form_Unload();
    void ActionAfterShowTimer_Timer();
    void CMD4_Click();

    qint32 m_Status = 0;
    bool m_unloaded = false;
    bool m_escapeClose = false;
    platform::WindowEndpoint* m_endpoint = nullptr;
};
