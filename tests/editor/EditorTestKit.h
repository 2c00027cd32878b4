#pragma once

// What the card editor's tests share: a card set with styles of its own, and scripts and the focus on
// the editor's two pages.

#include "controls/PlainTextBox.h"
#include "editor/ClipboardCtl.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/CardSets.h"

#include <QLabel>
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

// Sizes window as the editor's tests host it and gives it the notice anchor ("notificationLBL") where
// the editor shows its messages.
inline void PrepareHost(QWidget& window) {
    window.resize(760, 560);
    auto* notices = new QLabel(&window);
    notices->setObjectName(QStringLiteral("notificationLBL"));
    notices->setGeometry(300, 20, 1, 1);
}

// Shows window and waits until it is the active window.
inline void ShowActive(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// An editable editor (type 1) in a shown, active host window, loaded, with the hidden clipboard bridge
// its pastes go through (installed as ClipboardCtl1).
inline void OpenEditableEditor(QWidget& window, NewEditor*& editor) {
    PrepareHost(window);
    auto* plain = new PlainTextBox(&window);
    plain->hide();
    plain->loadControl();
    auto* clip = new ClipboardCtl(&window);
    clip->hide();
    clip->PlainTextBox1 = plain;
    clip->loadControl();
    ClipboardCtl1 = clip;
    editor = new NewEditor(&window);
    editor->setEditorType(1);
    editor->resize(740, 500);
    ShowActive(window);
    if (QTest::currentTestFailed())
        return;
    editor->loadControls();
    QVERIFY(editor->loaded);
}

} // namespace editortest
