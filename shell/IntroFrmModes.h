#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <optional>

// What each face of the main window shows, as one pure table: the window applies the result and then
// runs its layout pass. Controls are named as on the window.
namespace IntroFrmModes {

enum class ChartTimerAction { Unchanged, Start, Stop };

struct Face {
    // The controls whose visibility the mode decides; the others keep theirs.
    QHash<QString, bool> visible;
    // The window's back colour; none: unchanged.
    std::optional<QColor> backColour;
    // The control that takes the focus; empty: none.
    QString focus;
    ChartTimerAction chartTimer = ChartTimerAction::Unchanged;
    // The banner takes the list's selected card-set name.
    bool bannerFromList = false;
    // The download panel is shown and brought to the front.
    bool raiseFrame1 = false;
};

// mode: MainWindowMode (0 list, 1 overview, 3 statistics, 4 browser, 5 study); listCount: the rows of
// the card-set list; link: the current card set's download address. A mode without a face of its own
// (2, or anything else) decides only the download panel, the menus, the shadow strips and the hosted
// screens.
Face Adjust(qint32 mode, qint32 listCount, const QString& link);

} // namespace IntroFrmModes
