#include "controls/mCommon.h"

#include "platform/Processes.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QLayout>
#include <QPalette>
#include <QPushButton>

namespace mCommon {

namespace {

qint32 fromQColor(const QColor& c) {
    return (c.red() & 0xFF) | ((c.green() & 0xFF) << 8) | ((c.blue() & 0xFF) << 16);
}

QColor toQColor(qint32 colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QBoxLayout* layoutHolding(QLayout* layout, QWidget* widget) {
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

// Without "full open" the dialog starts with the basic and custom colours only: the part that defines
// a custom colour (the picker, the value boxes and "Add to Custom Colors") opens with a button.
void FoldCustomColourPart(QColorDialog& dialog) {
    QList<QWidget*> part;
    QPushButton* add = nullptr;
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QByteArray kind = w->metaObject()->className();
        if (kind.endsWith("QColorPicker") || kind.endsWith("QColorLuminancePicker") || kind.endsWith("QColorShower"))
            part << w;
        auto* button = qobject_cast<QPushButton*>(w);
        if (button && button->text() == QColorDialog::tr("&Add to Custom Colors"))
            add = button;
    }
    QBoxLayout* column = add ? layoutHolding(dialog.layout(), add) : nullptr;
    if (part.isEmpty() || !column)
        return;
    part << add;
    auto* define = new QPushButton(QColorDialog::tr("&Define Custom Colors >>"), &dialog);
    define->setObjectName(QStringLiteral("DefineCustomColours"));
    define->setAutoDefault(false);
    column->insertWidget(column->indexOf(add), define);
    for (QWidget* w : part)
        w->hide();
    QObject::connect(define, &QPushButton::clicked, &dialog, [define, part] {
        define->hide();
        for (QWidget* w : part)
            w->show();
    });
}

} // namespace

qint32 ResolveColour(qint32 colour) {
    if ((static_cast<quint32>(colour) & 0x80000000u) == 0)
        return colour & 0x00FFFFFF;
    // The system colour indexes the stored colours may name, on the application palette.
    const QPalette palette = QApplication::palette();
    QColor resolved;
    switch (colour & 0xFF) {
    case 0:  // scroll bar
    case 15: // button face
    case 22: // 3-D light
        resolved = palette.color(QPalette::Button);
        break;
    case 1:  // desktop
    case 4:  // menu
    case 10: // active border
    case 11: // inactive border
    case 12: // application work space
        resolved = palette.color(QPalette::Window);
        break;
    case 2:  // active caption
    case 13: // highlight
    case 26: // hot light
        resolved = palette.color(QPalette::Highlight);
        break;
    case 3:  // inactive caption
    case 16: // button shadow
        resolved = palette.color(QPalette::Mid);
        break;
    case 5: // window
        resolved = palette.color(QPalette::Base);
        break;
    case 6:  // window frame
    case 21: // 3-D dark shadow
        resolved = palette.color(QPalette::Shadow);
        break;
    case 7: // menu text
    case 8: // window text
        resolved = palette.color(QPalette::WindowText);
        break;
    case 9:  // caption text
    case 14: // highlight text
        resolved = palette.color(QPalette::HighlightedText);
        break;
    case 17: // grey text
        resolved = palette.color(QPalette::Disabled, QPalette::Text);
        break;
    case 18: // button text
        resolved = palette.color(QPalette::ButtonText);
        break;
    case 19: // inactive caption text
        resolved = palette.color(QPalette::Inactive, QPalette::WindowText);
        break;
    case 20: // button highlight
        resolved = palette.color(QPalette::Light);
        break;
    case 23: // tool tip text
        resolved = palette.color(QPalette::ToolTipText);
        break;
    case 24: // tool tip background
        resolved = palette.color(QPalette::ToolTipBase);
        break;
    default:
        resolved = Qt::black;
        break;
    }
    return fromQColor(resolved);
}

qint32 TranslateColor(qint32 colour) {
    return colour < 0 ? ResolveColour(colour) : colour;
}

void SplitRGB(qint32 colour, int& red, int& green, int& blue) {
    const qint32 c = TranslateColor(colour);
    blue = c / 65536;
    green = (c - blue * 65536) / 256;
    red = c - blue * 65536 - green * 256;
}

QString FindRGB(qint32 colour) {
    const qint32 rgb = ResolveColour(colour);
    return QStringLiteral("RGB(%1,%2,%3)").arg(rgb & 0xFF).arg((rgb >> 8) & 0xFF).arg((rgb >> 16) & 0xFF);
}

qint32 ChooseColorDialog(QWidget* owner, bool fullOpen, qint32 initialColour) {
    // Every dialog starts with a fresh table of custom colours.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    QColorDialog dialog(toQColor(ResolveColour(initialColour)), owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!fullOpen)
        FoldCustomColourPart(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return fromQColor(dialog.selectedColor());
}

namespace {

QPoint cursorIn(const QWidget* window) {
    const QPoint screen = QCursor::pos();
    return window ? window->mapFromGlobal(screen) : screen;
}

} // namespace

int CursorX(const QWidget* window) {
    return cursorIn(window).x();
}

int CursorY(const QWidget* window) {
    return cursorIn(window).y();
}

bool IsProcessRunning(const QString& name) {
    return platform::IsProcessRunning(name);
}

void DisableNavigationSounds() {}

} // namespace mCommon
