#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class HtmlTextBox;
class KeyDownRecord;
class NewCMD;
class QLabel;

// The small modal dialog that asks for a card set's name, for a new set and for a rename. It only
// collects the name: NewDeckName is the name without leading and trailing spaces when the learner
// pressed Ok (or Enter), "" when the dialog was closed any other way (close box, Cancel, Escape).
// It tests nothing else: any text of up to 255 characters that is not only spaces is returned.
//
// Keys act at their release, only for a key that went down in this dialog and only without Shift,
// Ctrl or Alt. The window is dragged by its footer.
class NewDeckNameFrm : public QDialog {
    Q_OBJECT
public:
    explicit NewDeckNameFrm(QWidget* parent = nullptr);
    ~NewDeckNameFrm() override;

    // Shows the dialog modally over owner with the caption and the name preset in its box; the
    // answer as NewDeckName holds it. The dialog is gone when this returns.
    static QString Ask(QWidget* owner, const QString& caption, const QString& presetName);

    QString NewDeckName;
    // The owner; cleared when the dialog closes.
    QPointer<QWidget> Parent;
    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }

    void OkCmd_Click();
    void CancelCmd_Click();

    QLabel* Label1 = nullptr;
    HtmlTextBox* Text1 = nullptr;
    NewCMD* OkCmd = nullptr;
    NewCMD* CancelCmd = nullptr;
    QWidget* FooterLBL = nullptr;
    KeyDownRecord* Keys = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Activate();
    void Text1_Change();
    bool Form_KeyUp(int keyCode, int shift);

    bool m_closedFromCode = false;
};
