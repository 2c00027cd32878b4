#include "editor/clsForward.h"

#include "controls/FormsModule.h"
#include "controls/MainWindowModeSource.h"
#include "editor/NewEditor.h"
#include "media/MediaMod.h"
#include "store/StringMod.h"

#include <QApplication>

namespace {

constexpr qint32 StudyMode = 5;

} // namespace

void clsForward::Set_Destination(const QString& InHTMLEle) {
    ElementHtml = InHTMLEle;
    Armed = true;
}

void clsForward::My_Default_Method() {
    if (!Armed)
        return;
    // A picture (its alt text has no file field) is no request to play, nor a missing media file.
    if (!StringMod::GetTextInBetween2Tags(ElementHtml, QStringLiteral("alt=\""), QStringLiteral("\""))
             .contains(QLatin1Char(',')))
        return;
    QWidget* form = FormsModule::FormByHwnd(QApplication::activeWindow());
    if (!form)
        return;
    if (form == FormsModule::MainWindow) {
        // While studying, a marker in the study screen's editable back is the learner's to edit.
        if (MainWindowModeSource::Mode() == StudyMode) {
            const auto* study = form->findChild<NewEditor*>();
            if (!study || !study->EditorReadOnly)
                return;
        }
    } else {
        const auto* editor = form->findChild<NewEditor*>(QStringLiteral("NewEditor1"));
        if (!editor || !editor->EditorReadOnly)
            return;
    }
    MediaMod::PlayMediaCommandSub(ElementHtml, form, false);
}
