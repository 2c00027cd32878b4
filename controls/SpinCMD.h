#pragma once

#include "controls/PropertyBag.h"

#include <QImage>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class SpinArrowBox;

// A whole-number spinner: a read-only text box showing Value and, to its right, an up arrow above a
// down arrow. An arrow click (on release) or the Up and Down keys step Value by SmallChange within
// Min and Max; Enter and Escape pressed and released in the text box are reported to the host.
// Always 1245 x 480 twips.
class SpinCMD : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit SpinCMD(QWidget* parent = nullptr);

    QWidget* hwnd() { return this; }
    // Hides QWidget::setEnabled: switches the control and its text box.
    bool Enabled() const { return m_Enabled; }
    void setEnabled(bool value);
    qint32 SmallChange() const { return m_SmallChange; }
    void setSmallChange(qint32 value);
    qint32 Max() const { return m_Max; }
    void setMax(qint32 value);
    qint32 Min() const { return m_Min; }
    void setMin(qint32 value);
    qint32 Value() const { return m_Value; }
    void setValue(qint32 value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    QLineEdit* Text1() const { return m_Text1; }
    // The up (0) and down (1) arrow boxes.
    QWidget* Picture1(int index) const;
    // What an arrow box shows now (for hosts' and tests' inspection).
    QImage arrowImage(int index) const;

signals:
    void Change();
    void escapekey();
    void returnkey();

protected:
    // Every key reaches the control before the child that has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyValue();
    void StepUp();
    void StepDown();
    void handleKeyDown(QKeyEvent* event);
    void handleKeyUp(QKeyEvent* event);
    void showPressed(int index);
    void showNormalArrows(bool clearFirst);

    qint32 m_Value = 0;
    qint32 m_Max = 0;
    qint32 m_Min = 0;
    qint32 m_SmallChange = 1;
    bool m_Enabled = true;
    qint16 m_keyCode = 0;
    qint16 m_shift = 0;

    QLineEdit* m_Text1 = nullptr;
    SpinArrowBox* m_boxes[2] = {nullptr, nullptr};
    QImage m_picup, m_picdown, m_picupS, m_picdownS;
};
