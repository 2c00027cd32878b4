#pragma once

#include <QObject>
#include <QPointer>
#include <QScrollBar>

// Lets a scroll bar whose own range is 0 to 32767 (its client) scroll through a 32-bit range: the
// user's arrow clicks move Value by exactly SmallChange, page clicks by exactly LargeChange, and a
// thumb drag moves it in proportion. Change: Value was assigned, or an arrow, page or keyboard step,
// a program assignment of the bar or the end of a drag (also one that ends where it began) changed
// it. Scroll: the thumb is being dragged and Value follows it.
//
// The bar's start (top or left) stands for Min and its end for Max, also when Max < Min. The thumb
// stays off the bar's ends until Value really is at Min or Max.
//
// Errors are RunTimeError (store/RunTimeError.h): a client that is not a QScrollBar (number
// 0x80040201 as a signed number, source "CLongScroll"); Value, Max, and Min when it pulls Value in,
// without a bound client (91); a range wider than 32 bits when Value is placed on it (6).
class CLongScroll : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 ClientRefused = static_cast<qint32>(0x80040201u);

    explicit CLongScroll(QObject* parent = nullptr);

    QScrollBar* Client() const { return m_client; }
    // Binds a QScrollBar (horizontal or vertical alike): its range becomes 0 to 32767, its steps 1 and
    // 10, its value 0, tracking off; this adapter's own Min, Max, Value and steps stay as they are.
    // nullptr unbinds and leaves the bar as it is. Anything else throws and the binding stays.
    void setClient(QObject* client);
    bool clientIsHorizontal() const { return m_horizontal; }

    qint32 Max() const { return m_Max; }
    // Sets Max, pulls Value into the new range, and puts the thumb off the bar's end when Value is no
    // longer at Max (a list that grows while shown at its bottom shows its thumb a step above it).
    void setMax(qint32 value);
    qint32 Min() const { return m_Min; }
    // Sets Min and pulls Value into the new range; the bar is written only when Value moves.
    void setMin(qint32 value);
    qint32 LargeChange() const { return m_LargeChange; }
    void setLargeChange(qint32 value) { m_LargeChange = value; }
    qint32 SmallChange() const { return m_SmallChange; }
    void setSmallChange(qint32 value) { m_SmallChange = value; }
    qint32 Value() const { return m_Value; }
    // Clamps value into the range, moves the thumb there and raises Change, also when Value stays.
    void setValue(qint32 value);

signals:
    void Change();
    void Scroll();

private:
    QScrollBar* requireClient() const;
    void ReadClientState();
    void WriteClientValue();
    void SyncFromClientChange();
    void SyncFromClientScroll();
    void onClientReleased();
    qint64 span() const;
    int toClientPosition(qint64 value) const;
    qint64 fromClientPosition(int position) const;
    qint64 clampToRange(qint64 value) const;

    qint32 m_Min = 0;
    qint32 m_Max = 32767;
    qint32 m_Value = 0;
    qint32 m_SmallChange = 1;
    qint32 m_LargeChange = 1;
    QPointer<QScrollBar> m_client;
    bool m_horizontal = false;
    // The client as last read; the position is also where the adapter last put the thumb.
    int m_clientPosition = 0;
    int m_clientMin = 0;
    int m_clientMax = 0;
    int m_clientSmallChange = 0;
    int m_clientLargeChange = 0;
    bool m_writing = false; // the adapter itself is writing the client
};
