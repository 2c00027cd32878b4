#pragma once

#include "store/CardSetStatus.h"

#include <QString>

// What the study screen's end panel offers once the scheduler has no card left for the StudyKind that
// ran, from fresh counts of the card set: the kind its Continue button starts, and the text of the offer
// label beside it, which may offer the cards still planned for today (a click starts kind 2).
namespace EndOfRunOffer {

struct Offer {
    qint32 NextStudyKind = -1; // -1: nothing to continue with
    bool ContinuePossible = false;
    QString ContinueCaption; // "Continue Learning" or "Review Ahead"
    QString OfferText;       // "OR", or "You still have <n> new cards" / "... review cards"
    bool OfferClickable = false;
};

// The offer after a run of studyKind ended on a set with these counts (texts already translated).
Offer For(qint32 studyKind, const NewDBFunctionsMod::CardSetInfo& counts);

} // namespace EndOfRunOffer
