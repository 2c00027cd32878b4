#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class CardSetBrowserCtl;
class KeyDownRecord;
class MyProgressBar;
class NewCMD;
class QLabel;
class SelectListCtl;

// The modal dialog that moves the cards selected in the card-set browser into another card set, chosen
// in its picker (which never offers the set being browsed): one transaction rewrites the cards' set,
// the progress bar follows it, and the browser drops the moved cards. Closing is refused while the move
// runs; a move the card store refuses moves nothing, tells the learner so and leaves the dialog usable.
//
// Enter and Escape act at their release, for a key that went down in the dialog without Shift, Ctrl or
// Alt.
class MoveToCopyToFrm : public QDialog {
    Q_OBJECT
public:
    MoveToCopyToFrm(QWidget* parent, CardSetBrowserCtl* browser);
    ~MoveToCopyToFrm() override;

    // Opens the dialog modally over owner for the browser's selection, as the browser's command does;
    // returns when it has gone.
    static void Show(QWidget* owner, CardSetBrowserCtl* browser);

    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }
    // The owner; cleared when the dialog closes.
    QPointer<QWidget> Parent;
    // True while a move runs.
    bool Moving() const { return m_moving; }

    void OkCmd_Click();
    void CancelCmd_Click();

    QLabel* TipLBL = nullptr;
    SelectListCtl* SelectListCtl1 = nullptr;
    NewCMD* OkCmd = nullptr;
    NewCMD* CancelCmd = nullptr;
    MyProgressBar* ProgressBar1 = nullptr;
    QWidget* ShadowBarImg = nullptr;
    KeyDownRecord* Keys = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    void Form_Resize();
    void MirrorControls();
    bool Form_KeyUp(int keyCode, int shift);
    void setIdle(bool idle);

    QPointer<CardSetBrowserCtl> m_browser;
    bool m_moving = false;
};
