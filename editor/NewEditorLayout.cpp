// The editor's layout: where the front pane, the toolbar and the back pane go, and the hide-toolbar
// button at the right edge.

#include "controls/cmd.h"
#include "editor/EditorLayout.h"
#include "editor/NewEditor.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScopeGuard>

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

int TwipsX(int pixels) {
    return qRound(FromPixelsX(pixels));
}

int TwipsY(int pixels) {
    return qRound(FromPixelsY(pixels));
}

void Place(QWidget* widget, const EditorLayout::Rect& r) {
    widget->setGeometry(ToPixelsX(r.left), ToPixelsY(r.top), ToPixelsX(r.width), ToPixelsY(r.height));
}

} // namespace

void NewEditor::ArrangeDivs() {
    if (!loaded)
        return;
    if (m_arranging) {
        m_arrangeAgain = true;
        return;
    }
    QPointer<NewEditor> self(this);
    m_arranging = true;
    // No hold of the painting: nothing here lets events run, so the moves of one pass are painted
    // together anyway, and a hold would repaint the whole editor at its end, also when nothing moved.
    const auto unlock = qScopeGuard([self] {
        if (self)
            self->m_arranging = false;
    });
    do {
        m_arrangeAgain = false;
        BackWB->setVisible(EditorCardBackVisibility);
        FrontWB->setVisible(EditorCardFrontVisibility);
        ToolbarFrame->setVisible(EditorCardBackVisibility && ToolbarOn);

        EditorLayout::Input in;
        in.width = TwipsX(width());
        in.height = TwipsY(height());
        in.frontVisible = EditorCardFrontVisibility;
        in.backVisible = EditorCardBackVisibility;
        in.toolbarOn = ToolbarOn;
        in.readOnly = EditorReadOnly;
        in.toolbarHeight = TwipsY(ToolbarFrame->height());
        in.toolbarTop = TwipsY(ToolbarFrame->y());
        in.frontTop = TwipsY(FrontWB->y());
        in.frontHeight = TwipsY(FrontWB->height());
        // The widths first: the front's text area takes the width of its page.
        const EditorLayout::Result widths = EditorLayout::Arrange(in);
        FrontWB->setGeometry(ToPixelsX(widths.front.left), FrontWB->y(), ToPixelsX(widths.front.width),
                             FrontWB->height());
        BackWB->setGeometry(ToPixelsX(widths.back.left), BackWB->y(), ToPixelsX(widths.back.width), BackWB->height());
        ToolbarFrame->setGeometry(0, ToolbarFrame->y(), ToPixelsX(widths.toolbar.width), ToolbarFrame->height());
        if (EditorCardFrontVisibility) {
            FitFrontArea();
            if (!self)
                return;
            in.frontHeight = TwipsY(FrontWB->height());
        }

        const EditorLayout::Result r = EditorLayout::Arrange(in);
        if (r.frontShown)
            Place(FrontWB, r.front);
        Place(ToolbarFrame, r.toolbar);
        Place(BackWB, r.back);
        HideToolbarCMD->move(HideToolbarCMD->x(), ToPixelsY(r.hideToolbarTop));
        HideToolbarCMD->setVisible(r.hideToolbarShown);
        const int lineWidth = ToolbarFrame->width();
        Line1[0]->setGeometry(0, ToPixelsY(r.line0Top), lineWidth, 1);
        Line1[1]->setGeometry(0, ToPixelsY(r.line1Top), lineWidth, 1);
        HideToolbarCMD->raise();
    } while (m_arrangeAgain);
}

void NewEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPointer<NewEditor> self(this);
    if (loaded)
        ArrangeDivs();
    if (!self)
        return;
    const int lastButtonRight = TwipsX(removeformat->geometry().x() + removeformat->width());
    const EditorLayout::HideButton button = EditorLayout::PlaceHideButton(
        TwipsX(width()), TwipsX(HideToolbarCMD->width()), lastButtonRight, EditorReadOnly, !HideToolbarCMD->isHidden());
    HideToolbarCMD->move(ToPixelsX(button.left), HideToolbarCMD->y());
    HideToolbarCMD->setVisible(button.shown);
}
