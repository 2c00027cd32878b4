#include "shell/QuickCommands.h"

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/MediaPause.h"
#include "platform/Caught.h"
#include "platform/Recordset.h"
#include "shell/ShellLog.h"
#include "store/NewCards.h"
#include "store/StringMod.h"
#include "store/card.h"

#include <QScopeGuard>
#include <memory>

namespace FormsModule {

bool HotKeyCtlF(const QString& searchWord) {
    bool found = false;
    try {
        const QString word = StringMod::TrimBlanks(searchWord);
        MediaPause pause;
        const platform::Recordset rows = NewDBFunctionsMod::SearchCardsByFrontText(word);
        if (!rows.isValid())
            return false;
        found = rows.recordCount() > 0;
        const ControlHooks::Handlers& hooks = ControlHooks::handlers();
        if (rows.recordCount() == 1) {
            auto preview = std::make_shared<card>();
            // A card deleted since the search is not opened as an empty card.
            if (preview->SearchCardByID(rows.value(QStringLiteral("ID")).toInt()) && hooks.OpenDisplayCardFrm)
                hooks.OpenDisplayCardFrm(preview, false);
        } else if (hooks.ShowSearchCardInputFrm) {
            hooks.ShowSearchCardInputFrm(word, rows);
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        // The search is offered again by the learner; nothing to report.
    }
    return found;
}

void OpenCreateCardFrm(const QString& front, const QString& back, qint32 cardSetId) {
    // A window still loading its pages is still being opened.
    if (OpeningCreateCardFrm || CreateCardFrmOpening())
        return;
    OpeningCreateCardFrm = true;
    const auto done = qScopeGuard([] { OpeningCreateCardFrm = false; });
    try {
        const QString trimmed = StringMod::TrimBlanks(front);
        if (!trimmed.isEmpty() && FocusCreateCardFrmByFront(trimmed))
            return;
        if (ControlHooks::handlers().ShowNewCreateCardFrm)
            ControlHooks::handlers().ShowNewCreateCardFrm(front, back, cardSetId);
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        // A window that could not be made is simply not there; the next request tries again.
    }
}

void OpenLanguageToolsFrm(const QString& text) {
    try {
        MediaPause::PauseActiveMedia();
        if (ControlHooks::handlers().ShowLanguageToolsFrm)
            ControlHooks::handlers().ShowLanguageToolsFrm(text);
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        // As for the other quick commands: nothing to report.
    }
}

void InstallQuickCommands() {
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    hooks.HotKeyCtlF = HotKeyCtlF;
    hooks.OpenCreateCardFrm = OpenCreateCardFrm;
    hooks.OpenLanguageToolsFrm = OpenLanguageToolsFrm;
}

} // namespace FormsModule
