#include "controls/FormsModule.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Kinds are told by the exact class, as a type name would tell them: a class derived from one of
// these is a control of its own that lays itself out.
template <typename T> bool Is(const QWidget* w) {
    return w->metaObject() == &T::staticMetaObject;
}

// Widgets whose children are controls of the window rather than the inside of a control.
bool IsContainer(const QWidget* w) {
    return Is<QWidget>(w) || Is<QFrame>(w) || Is<QGroupBox>(w) || Is<QStackedWidget>(w) || Is<QScrollArea>(w) ||
           Is<QSplitter>(w) || Is<QTabWidget>(w);
}

Qt::LayoutDirection Direction() {
    return BaseMod::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void TranslateLabel(QLabel* label) {
    const Qt::Alignment alignment = label->alignment();
    if (!(alignment & Qt::AlignHCenter)) {
        // Absolute, or the right-to-left direction would turn the side round once more.
        const Qt::Alignment side = BaseMod::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment((alignment & Qt::AlignVertical_Mask) | side | Qt::AlignAbsolute);
    }
    label->setLayoutDirection(Direction());
    if (!label->text().isEmpty())
        label->setText(StringMod::Translate(label->text()));
}

void TranslateChildren(QWidget* parent) {
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        FormsModule::TranslateControl(w);
        if (IsContainer(w))
            TranslateChildren(w);
    }
}

} // namespace

namespace FormsModule {

void TranslateControl(QWidget* control) {
    if (!control)
        return;
    if (Is<QCheckBox>(control) || Is<QRadioButton>(control)) {
        auto* button = static_cast<QAbstractButton*>(control);
        button->setText(StringMod::Translate(button->text()));
        // The box on the right of its caption.
        button->setLayoutDirection(Direction());
    } else if (Is<QLabel>(control)) {
        TranslateLabel(static_cast<QLabel*>(control));
    } else if (Is<cmd>(control) || Is<NewCMD>(control)) {
        // The card-set chooser shows the chosen set's name and keeps its own placement.
        if (control->objectName() == QLatin1String("SelectListCMD"))
            return;
        auto* button = static_cast<cmd*>(control);
        button->setCaption(StringMod::Translate(button->Caption()));
        button->setPictureAlign(BaseMod::RightToLeft ? 2 : 0);
    } else if (Is<QGroupBox>(control)) {
        auto* frame = static_cast<QGroupBox*>(control);
        frame->setTitle(StringMod::Translate(frame->title()));
    }
}

void TranslateForm(QWidget* form) {
    if (!form || GraphicsModule::DisplayLanguage.toLower() == QLatin1String("english"))
        return;
    // The main and splash windows set their titles themselves.
    const QString tag = form->objectName();
    if (tag != QLatin1String("IntroFrm") && tag != QLatin1String("LoginFrm"))
        form->setWindowTitle(StringMod::Translate(form->windowTitle()));
    TranslateChildren(form);
}

} // namespace FormsModule
