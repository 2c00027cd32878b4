#pragma once

#include <QGraphicsTextItem>

class QMenu;
class VideoFrm;

// One subtitle overlay over the video: a white box with 3 px padding around the cue's text, centred,
// wrapped (long words break) at nine tenths of the video window's width and otherwise as wide as the
// text needs. The text is selectable; the arrows seek the video, a click pauses it, and the right-button
// menu copies the selection or sends it to the card search, the language tools or a new card.
// A caption's lines (split at "<br>") show as their characters: a caption never becomes markup.
class SubtiltlesCtl : public QGraphicsTextItem {
public:
    SubtiltlesCtl(VideoFrm* host, int track);

    // Point sizes of the points-to-pixels table; any other changes nothing. The getter gives 0 for a
    // pixel size without an entry in that table.
    qint16 FontSize() const;
    void setFontSize(qint16 points);
    // Colours 0x00BBGGRR.
    void setFontColor(qint32 colour);
    void setBackColor(qint32 colour);
    QColor backColor() const { return m_back; }

    QString Text() const { return m_caption; }
    void setText(const QString& caption);

    // The selection as plain text, spaces trimmed; "" when none.
    QString GetSelectedText() const;

    // The right-button menu (ids 1 Copy, 2 search, 4 language tools, 7 new card) and its actions.
    QMenu* buildMenu(QWidget* parent) const;
    // selected: the text that was selected when the menu went up (the cue may have changed since).
    void runMenuItem(int id, const QString& selected);
    void runMenuItem(int id) { runMenuItem(id, GetSelectedText()); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Sizes the box to its text for the host's present width.
    void TextDimentions();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    VideoFrm* m_host;
    QString m_caption;
    QString m_fontPx = QStringLiteral("18px");
    QColor m_back{255, 255, 255};
    int m_keyCode = -1;
    bool m_shift = false;
    bool m_ctrl = false;
};
