/*
 * Builds the end panel's offer from the study kind that just ran and fresh card-set counts. The
 * switch picks the next kind from whichever counts are positive; Continue is possible only when a
 * kind was picked, and its caption reads "Review Ahead" only for kind 6. For kinds 0, 1, 3, 4 and
 * 6, a positive count of cards left today replaces the default "OR" label with a clickable count.
 */
#include "study/EndOfRunOffer.h"

#include "store/StringMod.h"

namespace EndOfRunOffer {

namespace {

// Each part is translated separately; for example, a count of 5 and "new cards" gives "You still
// have 5 new cards".
QString StillHave(qint32 count, const char* what) {
    return StringMod::Translate(QStringLiteral("You still have")) + QLatin1Char(' ') + QString::number(count) +
           QLatin1Char(' ') + StringMod::Translate(QString::fromLatin1(what));
}

} // namespace

Offer For(qint32 studyKind, const NewDBFunctionsMod::CardSetInfo& counts) {
    Offer offer;
    offer.OfferText = QStringLiteral("OR");
    bool fillLabel = false;
    // Kinds 3 and 6, and any unknown kind, leave NextStudyKind at -1.
    switch (studyKind) {
    case 0:
        fillLabel = true;
        if (counts.NewCardsAvailable > 0)
            offer.NextStudyKind = 3;
        break;
    case 1:
        fillLabel = true;
        if (counts.DueCardsAvailable > 0)
            offer.NextStudyKind = 4;
        break;
    case 2:
        // Summed wide: two counts near the 32-bit limit must not look like none.
        if (qint64(counts.NewCardsAvailable) + counts.DueCardsAvailable > 0)
            offer.NextStudyKind = 5;
        else if (counts.ReviewAheadCardsAvailable > 0)
            offer.NextStudyKind = 6;
        break;
    case 3:
    case 6:
        fillLabel = true;
        break;
    case 4:
        fillLabel = true;
        if (counts.ReviewAheadCardsAvailable > 0)
            offer.NextStudyKind = 6;
        break;
    case 5:
        if (counts.ReviewAheadCardsAvailable > 0)
            offer.NextStudyKind = 6;
        break;
    default:
        break;
    }
    // Derived from NextStudyKind, so it is false exactly when no case picked a kind.
    offer.ContinuePossible = offer.NextStudyKind != -1;
    offer.ContinueCaption = StringMod::Translate(offer.NextStudyKind == 6 ? QStringLiteral("Review Ahead")
                                                                          : QStringLiteral("Continue Learning"));
    if (fillLabel) {
        // With both counts positive the review cards are the ones offered.
        if (counts.NewCardsLeftToday > 0) {
            offer.OfferText = StillHave(counts.NewCardsLeftToday, "new cards");
            offer.OfferClickable = true;
        }
        if (counts.ReviewCardsLeftToday > 0) {
            offer.OfferText = StillHave(counts.ReviewCardsLeftToday, "review cards");
            offer.OfferClickable = true;
        }
    }
    return offer;
}

} // namespace EndOfRunOffer
