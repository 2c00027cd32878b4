#pragma once

#include <QDialog>
#include <QPointer>

class ColorSwatch;
class KeyDownRecord;
class NewCMD;
class QCheckBox;
class QComboBox;
class QLabel;
class cmd;

// "Card Set Settings": the look of the current card set's cards (font size, font colour and back
// colour of front and back), its two study options, and the program-wide word-selection switch.
// Works on FormsModule::CurrentCardSet; Apply writes the set's row, anything else writes nothing
// (the word-selection switch takes effect as soon as it is clicked).
class SettingsFrm : public QDialog {
    Q_OBJECT
public:
    explicit SettingsFrm(QWidget* parent = nullptr);
    ~SettingsFrm() override;

    // Made anew for each opening, shown modally over owner.
    static void ShowFor(QWidget* owner);

    QPointer<QWidget> Parent;

    // The text a size box shows: its chosen item, or the stored size it was opened with when that is
    // not in its list.
    static QString SizeText(const QComboBox* box);

    void ApplyCMD_click();
    void CancelCMD_Click();
    // Every way the dialog ends: Apply, Cancel, Esc and the close box.
    void done(int result) override;

    // Index 0 the card front, 1 the card back.
    QComboBox* FSCombo[2] = {};
    ColorSwatch* FColor[2] = {};
    ColorSwatch* BColor[2] = {};
    QCheckBox* CheckAnswesCheck = nullptr;
    QCheckBox* AutoPlay1stMediaFileCheck = nullptr;
    QCheckBox* Check1 = nullptr;
    NewCMD* ApplyCMD = nullptr;
    NewCMD* CancelCMD = nullptr;
    cmd* notificationLBL = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void ShowCurrentSettings();
    void MirrorControls();
    void Check1_Click(bool checked);
    void Swatch_Click(ColorSwatch* swatch);
    bool Form_KeyUp(int keyCode, int shift);

    KeyDownRecord* m_keys = nullptr;
};
