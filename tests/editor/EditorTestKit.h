#pragma once

// What the card editor's tests share: a card set with styles of its own, and scripts and the focus on
// the editor's two pages.

#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/CardSets.h"

#include <QtTest>

namespace editortest {

constexpr qint32 RGB(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

inline NewDBFunctionsMod::CardSetSettings StyledSet() {
    NewDBFunctionsMod::CardSetSettings set;
    set.ID = 7;
    set.Name = QStringLiteral("Verbs");
    set.CardFrontFS = 18; // 24px
    set.CardFrontFC = RGB(10, 20, 30);
    set.CardFrontBC = RGB(200, 210, 220);
    set.CardBackFS = 24; // 32px
    set.CardBackFC = RGB(40, 50, 60);
    set.CardBackBC = RGB(230, 231, 232);
    return set;
}

// The value of script on one of the editor's pages; a script that fails is warned about under the
// page's name, since its value alone cannot tell.
inline QVariant Evaluate(platform::Browser* page, const char* name, const QString& script) {
    bool ok = false;
    const QVariant value = page->evaluate(script, &ok);
    if (!ok)
        qWarning("%s script failed: %s", name, qPrintable(script));
    return value;
}

// Gives pane, the editor's front or back, the keyboard focus.
inline void FocusPane(NewEditor* editor, platform::Browser* pane) {
    // The other pane first, so that the focus really moves.
    platform::Browser* other = pane == editor->FrontWB ? editor->BackWB : editor->FrontWB;
    other->focusPage();
    QTRY_VERIFY(other->inputWidget()->hasFocus());
    pane->focusPage();
    QTRY_VERIFY(pane->inputWidget()->hasFocus());
    // The page itself takes the focus a little later; a selection made before would be lost.
    QTRY_VERIFY(pane->evaluate(QStringLiteral("document.hasFocus()")).toBool());
}

} // namespace editortest
