#pragma once

#include <QDialog>
#include <QPointer>

class KeyDownRecord;
class NewCMD;
class QLabel;
class SpinCMD;
class cmd;

// "Study Plan": a card set's daily limits of new and review cards. Opened modally over the main window
// for FormsModule::CurrentCardSet; Ok writes the two limits, anything else changes nothing.
class PreferencesFrm : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesFrm(QWidget* parent = nullptr);
    ~PreferencesFrm() override;

    // Shows the dialog for the card set modally over owner; it reads its limits from
    // FormsModule::CurrentCardSet.
    static void ShowFor(QWidget* owner, qint32 cardSetId);

    qint32 SelectedCardSetID = -1;
    QPointer<QWidget> Parent;

    // Every way the dialog ends: Ok, Cancel, Esc and the close box.
    void done(int result) override;

    void SaveChangesCmd_Click();
    void CancelCmd_Click();

    QLabel* Label1 = nullptr;
    SpinCMD* NumberOfCardsToStudyTxt = nullptr;
    QLabel* Label2 = nullptr;
    SpinCMD* NumberOfCardsToRevisionTxt = nullptr;
    NewCMD* SaveChangesCmd = nullptr;
    NewCMD* CancelCmd = nullptr;
    cmd* notificationLBL = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void MirrorControls();
    bool Form_KeyUp(int keyCode, int shift);

    KeyDownRecord* m_keys = nullptr;
};
