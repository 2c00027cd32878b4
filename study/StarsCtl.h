#pragma once

#include <QTimer>
#include <QWidget>

class PropertyBag;
class QLabel;
class cmd;

// The five rating stars. Resting the pointer on a star fills it and the stars to its left, and
// 100 ms later a balloon tells when the card would come back with that rating; a click on it raises
// StarClick with its StarIndex (0 the leftmost, 4 the rightmost). The control rates and writes
// nothing: its host does. Stars react only while the host's window is the active window.
class StarsCtl : public QWidget {
    Q_OBJECT
public:
    explicit StarsCtl(QWidget* parent = nullptr);
    ~StarsCtl() override;

    // True on a card preview window: the tip and the activity check belong to the window holding the
    // control; otherwise to the main window.
    bool ForCardPreviewForm() const { return m_ForCardPreviewForm; }
    void setForCardPreviewForm(bool value);
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The attempt number of the card being rated; -1: no tip.
    qint32 CardxAttemptNumber = -1;

    QWidget* GetParentFormHwnd() const;
    // Back to no star hovered: all stars empty, the button hidden, both timers stopped.
    void reset();

    qint16 HoveredStar() const { return m_HoveredStar; }
    qint16 LastHoveredStar() const { return m_LastHoveredStar; }

    // The balloon's HTML for a star at an attempt number: the alert icon, when the card would come back
    // with that rating, and for the leftmost star "Review Again!".
    static QString TipText(qint16 starIndex, qint32 attemptNumber);

    QLabel* Star[5] = {};
    cmd* CMD1 = nullptr;
    QTimer Timer1;           // the tip's delay after a change of star
    QTimer DetectLeaveTimer; // polls whether the pointer left the control

signals:
    void StarClick(qint16 SelectedStarIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Star_MouseMove(qint16 index);
    void Timer1_Timer();
    void DetectLeaveTimer_Timer();
    void CMD1_Click();
    void stopTimer1();
    void showStars(qint16 filledUpTo);

    bool m_ForCardPreviewForm = false;
    qint16 m_HoveredStar = -2;
    qint16 m_LastHoveredStar = -2;
};
