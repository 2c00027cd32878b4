#pragma once

#include <QDialog>
#include <QPointer>

class KeyDownRecord;
class QLabel;
class QRadioButton;

// The small modal "Image Alignment" dialog that a double-click on a picture of the card back opens: a
// left press on "Left" or "Right" chooses at once and closes it; Esc (pressed and released here, alone)
// or the close box leave without a choice. The choice is left in FormsModule::SelectedImageStyle: 0
// left, 1 right, -1 none (set each time the dialog shows or becomes active). The background drags it.
class ImageStyleFrm : public QDialog {
    Q_OBJECT
public:
    explicit ImageStyleFrm(QWidget* parent = nullptr);
    ~ImageStyleFrm() override;

    // The owner form; repainted after a choice, cleared when the dialog closes.
    QPointer<QWidget> Parent;

    QRadioButton* imgStyleOption[2] = {nullptr, nullptr};
    QLabel* ShadowBarImg = nullptr;
    QWidget* ToReceiveFocusPicMustBeVisible = nullptr;
    KeyDownRecord* Keys = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void imgStyleOption_MouseDown(int index);

    bool m_chosen = false; // an option was pressed in this showing
};
