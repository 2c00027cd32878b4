#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class KeyDownRecord;
class wbPreview;

// The help page window: one of the program's HTML help pages in a read-only viewer that fills it.
// Links in the page lead nowhere. One instance, kept between uses: a close by the learner (close box,
// Esc, Alt+F4) only hides it; a close from the program unloads it. Shown by FormsModule::ShowTakeTourFrm.
class TakeTourFrm : public QDialog {
    Q_OBJECT
public:
    // The loaded help window; nullptr when there is none.
    static TakeTourFrm* loadedInstance();
    // The help window, loaded with owner on first use.
    static TakeTourFrm* instance(QWidget* owner);

    // A help window of its own (for showing it elsewhere); the program uses instance().
    explicit TakeTourFrm(QWidget* owner);
    ~TakeTourFrm() override;

    // Writes the page into the viewer and lays the viewer out.
    void setInfo(const QString& pageHtml);

    QPointer<QWidget> Parent; // the window that asked for the page; cleared when closed
    bool AtStartUp = false;   // opened by the main window's help; cleared when closed
    wbPreview* wbPreview1 = nullptr;
    KeyDownRecord* Keys = nullptr;

    // The size the window opens at, twips.
    static constexpr int OpenWidth = 10320;
    static constexpr int OpenHeight = 7665;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool onKeyUp(int keyCode, int shift);

    bool m_closeByUser = false;
};
