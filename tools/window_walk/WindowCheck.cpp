/*
 * Measures a shown window's widgets for text that does not fit, overlaps other text or is cut off.
 * Each public check goes over the window's shown controls, skipping child windows, and picks a
 * measure by the control's type. Each finding is appended to a list as one line. Qt's own widgets
 * are measured with their style and font metrics. The program's drawn buttons and list rows are
 * measured from the twips their layout reports, converted to pixels. Every finding line has the
 * same form: the control's path from its window, its text cut to one line, and the sizes compared.
 * The checks keep no state between calls, so they may run in any order.
 */
#include "tools/window_walk/WindowCheck.h"

#include "controls/DrawnControl.h"
#include "controls/ListCMD.h"
#include "controls/cmd.h"
#include "platform/Twips.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

namespace WindowCheck {

namespace {

// Where a drawn control paints its caption, and in what font, from what the controls tell of their
// layout (twips); the button's font is read through a member pointer taken in a derived class.
struct CmdFont : cmd {
    // The member pointer is named through CmdFont, so it can be applied to any cmd the caller
    // holds, not only to a CmdFont.
    static QFont of(const cmd* control) { return (control->*(&CmdFont::controlFont))(); }
};

// Dividing a twips value by these gives pixels.
constexpr double TwipsX = platform::Twips::TwipsPerPixelX;
constexpr double TwipsY = platform::Twips::TwipsPerPixelY;

// The family is fixed; only the size and the boldness come from the row.
QFont rowFont(const ListCMD* row) {
    QFont font = DrawnPaint::CaptionFont(QStringLiteral("Arial Unicode MS"), row->FontSize());
    font.setBold(row->FontBold());
    return font;
}

QRect buttonCaption(const cmd* button) {
    // Width and height are cut toward zero, while the left edge is rounded half to even.
    const int width = int(button->TextWidth() / TwipsX);
    const int height = int(button->TextHeight() / TwipsY);
    const int left = int(platform::Twips::RoundHalfEven(button->CaptionLeft() / TwipsX));
    // The caption is centred vertically. For example, a button 25 px high with text 15 px high
    // gives a top of (25 - 15) / 2 = 5.
    return QRect(left, (button->height() - height) / 2, width, height);
}

QRect rowCaption(const ListCMD* row) {
    // A row's height and width come from its font's metrics, not from twips as a button's do.
    const QFontMetrics metrics(rowFont(row));
    const int height = metrics.height();
    return QRect(int(platform::Twips::RoundHalfEven(row->textX() / TwipsX)), (row->height() - height) / 2,
                 metrics.horizontalAdvance(row->Caption()), height);
}

QRect captionPlace(const QWidget* control) {
    if (auto* button = qobject_cast<const cmd*>(control))
        return buttonCaption(button);
    if (auto* row = qobject_cast<const ListCMD*>(control))
        return rowCaption(row);
    // An empty rectangle tells checkDrawn and textRect that there is no painted caption to use.
    return QRect();
}

QFont captionFont(const QWidget* control) {
    if (auto* button = qobject_cast<const cmd*>(control))
        return CmdFont::of(button);
    if (auto* row = qobject_cast<const ListCMD*>(control))
        return rowFont(row);
    // Widgets other than the two drawn kinds keep their own font.
    return control->font();
}

// A pixel of slack: metrics round, and antialiased edges may spill into the next pixel.
constexpr int Slack = 1;

QString shortText(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Longer text becomes 57 characters plus "...", 60 in all. For example, 75 characters are cut
    // to 60.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// The control's place in its window: the class and name of each widget from the window down.
QString pathOf(const QWidget* widget) {
    QStringList parts;
    // The walk climbs from the widget up to its window and keeps the window's own part. Prepending
    // puts the window first.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
        if (w->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

QString finding(const QWidget* widget, const QString& text, const QString& what) {
    return QStringLiteral("%1 \"%2\": %3").arg(pathOf(widget), shortText(text), what);
}

QString sizes(int needW, int needH, int haveW, int haveH) {
    return QStringLiteral("needs %1x%2, has %3x%4").arg(needW).arg(needH).arg(haveW).arg(haveH);
}

QString plainText(const QString& text, Qt::TextFormat format) {
    // Markup is rendered away through a text document, so that tags are neither measured nor
    // printed. AutoText counts as rich only when Qt guesses it so.
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

void checkLabel(const QLabel* label, QStringList& out) {
    const QString text = label->text();
    // A blank label has nothing to clip, and it also has no words to split.
    if (text.trimmed().isEmpty())
        return;
    // The room shrinks by the margin on every side.
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QString plain = plainText(text, label->textFormat()).trimmed();
    if (plain.isEmpty())
        return;
    if (label->wordWrap()) {
        // The height the text takes at the label's width, and the widest word, which cannot wrap.
        const int needH = label->heightForWidth(label->width());
        int widest = 0;
        for (const QString& word : plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(word));
        // The needed height is compared with the label's full height, but the widest word is
        // compared with the room inside the margins.
        if (needH > label->height() + Slack || widest > room.width() + Slack)
            out << finding(label, plain, sizes(widest, needH, room.width(), label->height()));
        return;
    }
    // An unwrapped label needs its minimum size hint in both directions.
    const QSize need = label->minimumSizeHint();
    if (need.width() > label->width() + Slack || need.height() > label->height() + Slack)
        out << finding(label, plain, sizes(need.width(), need.height(), label->width(), label->height()));
}

// The widest line of a button's text, without the mnemonic's ampersand.
int textWidth(const QWidget* widget, QString text) {
    // Only an ampersand not followed by another is removed, so "Save && &Quit" measures as "Save &
    // Quit".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    // Lines are measured apart because the text breaks at newlines, and the widest one sets the
    // need.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

void checkButton(const QAbstractButton* button, QStringList& out) {
    if (button->text().trimmed().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    // The style's contents rectangle depends on the kind of button. Any button other than the
    // three kinds is not measured.
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(button))
        return; // tool buttons show icons; their text is a tip
    const QRect room = button->style()->subElementRect(contents, &option, button);
    int need = textWidth(button, button->text());
    if (contents == QStyle::SE_PushButtonContents && !button->icon().isNull())
        need += button->iconSize().width() + 4;
    if (need > room.width() + Slack)
        out << finding(button, button->text(), QStringLiteral("needs %1 wide, has %2").arg(need).arg(room.width()));
}

void checkGroupBox(const QGroupBox* box, QStringList& out) {
    if (box->title().isEmpty())
        return;
    // The title sits inside the frame, with a little room at each end.
    const int need = textWidth(box, box->title()) + 16;
    if (need > box->width() + Slack)
        out << finding(box, box->title(), QStringLiteral("needs %1 wide, has %2").arg(need).arg(box->width()));
}

void checkComboBox(const QComboBox* combo, QStringList& out) {
    // An empty current text, on an empty list or with no item chosen, is not measured.
    if (combo->currentText().isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    const QRect room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
    // An icon of the current item shares the edit field with the text.
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        need += combo->iconSize().width() + 4;
    if (need > room.width() + Slack)
        out << finding(combo, combo->currentText(),
                       QStringLiteral("needs %1 wide, has %2").arg(need).arg(room.width()));
}

void checkDrawn(const DrawnControl* control, const QString& caption, QStringList& out) {
    QRect painted = captionPlace(control);
    // Without a painted place, such as a control of neither drawn kind, there is nothing to
    // measure.
    if (caption.trimmed().isEmpty() || painted.isEmpty())
        return;
    // A line of text is measured by its ink from top to bottom: the line's box has room above and below
    // that a short button may cut without cutting a letter.
    const QFontMetrics metrics(captionFont(control));
    // Only a caption one line high is narrowed to its ink. The ink's top is relative to the
    // baseline, which lies one ascent below the line's top. For example, a top of 5, an ascent of
    // 12 and an ink top of -9 give a new top of 8.
    if (painted.height() <= metrics.height() + Slack) {
        const QRect ink = metrics.tightBoundingRect(caption);
        painted.setTop(painted.top() + metrics.ascent() + ink.top());
        painted.setHeight(ink.height());
    }
    // The control's own rectangle, grown by the slack on each side, must hold the whole caption.
    const QRect room = control->rect().adjusted(-Slack, -Slack, Slack, Slack);
    if (!room.contains(painted))
        out << finding(control, caption,
                       QStringLiteral("painted at %1,%2 %3x%4 in %5x%6")
                           .arg(painted.x())
                           .arg(painted.y())
                           .arg(painted.width())
                           .arg(painted.height())
                           .arg(control->width())
                           .arg(control->height()));
}

// The control shows text the checks measure.
bool hasText(const QWidget* widget) {
    // The order of these tests is the order in which textOf reads the text.
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().trimmed().isEmpty();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().trimmed().isEmpty();
    if (auto* drawn = qobject_cast<const cmd*>(widget))
        return !drawn->Caption().trimmed().isEmpty();
    if (auto* row = qobject_cast<const ListCMD*>(widget))
        return !row->Caption().trimmed().isEmpty();
    // Group boxes and drop-down lists count even with no text. Their text box is then their whole
    // rectangle.
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

QString textOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return plainText(label->text(), label->textFormat());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* drawn = qobject_cast<const cmd*>(widget))
        return drawn->Caption();
    if (auto* row = qobject_cast<const ListCMD*>(widget))
        return row->Caption();
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

// Where the control's text lies in it: the painted caption of a drawn control, the text's aligned box
// in a label, the whole control otherwise.
QRect textRect(const QWidget* widget) {
    if (auto* drawn = qobject_cast<const DrawnControl*>(widget))
        return captionPlace(drawn).isEmpty() ? widget->rect() : captionPlace(drawn);
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const QRect room = label->contentsRect();
        // Wrapped text may fill the whole room. Unwrapped text takes its hint, held within the
        // room, and is placed by the label's alignment, mirrored for right to left.
        const QSize need = label->wordWrap() ? room.size() : label->minimumSizeHint().boundedTo(room.size());
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), need, room);
    }
    return widget->rect();
}

// Shown to the learner: visible up to the window, and not a hidden page of a stack.
bool shown(const QWidget* widget) {
    // A zero-sized widget is left out as well, since it can show nothing.
    return widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

QList<QWidget*> shownControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Children that are windows of their own are skipped here. They are measured as windows in
        // their own right.
        if (child->window() == window && shown(child))
            controls << child;
    }
    return controls;
}

} // namespace

int TitleBarWidthNeeded(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The 8 line heights stand for the icon, the buttons and the gaps. For example, a title 200 px
    // wide with 17 px lines needs 200 + 8 × 17 = 336 px.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

QStringList ClippedText(QWidget* window) {
    QStringList out;
    const QString title = window->windowTitle();
    // Only frames that a window manager draws with a title bar are held to the title's width.
    const bool framed =
        !(window->windowFlags() & Qt::FramelessWindowHint) &&
        (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog || window->windowType() == Qt::Tool);
    if (framed && !title.trimmed().isEmpty() && TitleBarWidthNeeded(title) > window->frameGeometry().width())
        out << QStringLiteral("%1 title \"%2\": needs %3 wide, has %4")
                   .arg(pathOf(window), shortText(title))
                   .arg(TitleBarWidthNeeded(title))
                   .arg(window->frameGeometry().width());
    for (QWidget* control : shownControls(window)) {
        // The first type that matches picks the check, and a control gets only one check.
        if (auto* label = qobject_cast<QLabel*>(control))
            checkLabel(label, out);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            checkButton(button, out);
        else if (auto* box = qobject_cast<QGroupBox*>(control))
            checkGroupBox(box, out);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            checkComboBox(combo, out);
        else if (auto* drawn = qobject_cast<cmd*>(control))
            checkDrawn(drawn, drawn->Caption(), out);
        else if (auto* row = qobject_cast<ListCMD*>(control))
            checkDrawn(row, row->Caption(), out);
    }
    return out;
}

QStringList OverlappingText(QWidget* window) {
    QStringList out;
    QHash<QWidget*, QList<QWidget*>> byParent;
    for (QWidget* control : shownControls(window)) {
        // Text can only lie over text beside it, so controls are grouped by parent.
        if (hasText(control))
            byParent[control->parentWidget()] << control;
    }
    // The hash gives the groups in no fixed order, so the order of the findings may change between
    // runs.
    for (const QList<QWidget*>& siblings : std::as_const(byParent)) {
        for (int i = 0; i < siblings.size(); ++i) {
            // Each text box is cut to its own control and moved into the parent's coordinates. An
            // empty box never intersects, so it makes no finding.
            const QRect a = (textRect(siblings[i]) & siblings[i]->rect()).translated(siblings[i]->pos());
            for (int j = i + 1; j < siblings.size(); ++j) {
                const QRect b = (textRect(siblings[j]) & siblings[j]->rect()).translated(siblings[j]->pos());
                // Each pair is tested once (j > i) and is named by the earlier control.
                if (a.intersects(b))
                    out << finding(
                        siblings[i], textOf(siblings[i]),
                        QStringLiteral("over \"%1\" (%2)").arg(shortText(textOf(siblings[j])), pathOf(siblings[j])));
            }
        }
    }
    return out;
}

QStringList OutsideTheirPlace(QWidget* window, const QRect& available) {
    QStringList out;
    const QRect frame = window->frameGeometry();
    if (!available.contains(frame))
        out << QStringLiteral("%1: the window at %2,%3 %4x%5 reaches out of the screen's %6,%7 %8x%9")
                   .arg(pathOf(window))
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(available.x())
                   .arg(available.y())
                   .arg(available.width())
                   .arg(available.height());
    for (QWidget* control : shownControls(window)) {
        if (!hasText(control))
            continue;
        // The part of the control its parents leave visible; scrolled contents are meant to be cut.
        QRect visible = control->rect();
        bool scrolled = false;
        QPoint offset;
        // Every control's chain of parents reaches this window, since shownControls keeps only
        // those controls. So the parent below is never null.
        for (const QWidget* w = control; w != window; w = w->parentWidget()) {
            // After each step the offset is the control's place in the current parent. For
            // example, a control 120×10 at 10,5 in a 100×20 parent is cut to 0,0 90×10.
            offset += w->pos();
            const QWidget* parent = w->parentWidget();
            // A parent that sits directly in a scroll area, such as its viewport, ends the walk up
            // to the window.
            if (qobject_cast<const QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr)) {
                scrolled = true;
                break;
            }
            visible &= parent->rect().translated(-offset);
        }
        // Text reaching past the control itself is the clipped-text check's finding.
        if (scrolled || visible.contains(textRect(control) & control->rect()))
            continue;
        out << finding(control, textOf(control),
                       QStringLiteral("cut off by its window: %1x%2 of %3x%4 shown")
                           .arg(visible.width())
                           .arg(visible.height())
                           .arg(control->width())
                           .arg(control->height()));
    }
    return out;
}

} // namespace WindowCheck
