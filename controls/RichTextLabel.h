#pragma once

#include <QLabel>
#include <QString>

// The HTML label's look (centred Tahoma 17 px text on a plain background, selectable and copyable,
// right to left under the Arabic display, links that the host handles) in the toolkit's own rich
// text. It needs no browser engine, so a window that shows one while the program starts does not wait
// for the engine. Nothing in the content runs, and nothing is fetched from the network.
class RichTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit RichTextLabel(QWidget* parent = nullptr);

    // Background (0x00BBGGRR).
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 colour);

    // Shows html as the label's whole content; under the Arabic display it reads right to left from
    // then on (the label never switches back by itself).
    void setData(const QString& html);
    // True: the content reads right to left; False: left to right.
    void dir(bool val);

signals:
    void LinkClicked(const QString& URL);

private:
    qint32 m_BackColor;
};
