#pragma once

#include <QDialog>
#include <QString>

class cmd;
class NewCMD;
class ShadowStrip;

// The exit question. The main window's close path sets FormsModule::ExitConfirmed false, shows this window
// modally and goes on only when Yes left it true. When a card set still has cards to study now, the question
// names it beside a sad face.
class CloseForm : public QDialog {
    Q_OBJECT
public:
    // owner: the main window; unfinishedSetName: the main list's first card set with work now, "" when none.
    CloseForm(QWidget* owner, const QString& unfinishedSetName);
    ~CloseForm() override;

    // Sets FormsModule::ExitConfirmed false, asks, and gives the answer (true for Yes).
    static bool Ask(QWidget* owner, const QString& unfinishedSetName);

    void YesCMD_Click();
    void NoCMD_Click();

    cmd* InfoLbl = nullptr;
    QWidget* Picture1 = nullptr; // bottom bar
    NewCMD* YesCMD = nullptr;
    NewCMD* NoCMD = nullptr;
    ShadowStrip* ShadowBarImg = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MirrorControls();
};
