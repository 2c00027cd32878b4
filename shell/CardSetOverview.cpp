/*
 * Turns one card set's counts into the captions, switches and notices of the main window's
 * overview, and rounds the studied share for its progress bar; nothing here touches a widget.
 */
#include "shell/CardSetOverview.h"

#include "store/StringMod.h"

namespace CardSetOverview {

namespace {

// Translated text, then the plain number: caption("New Cards: ", 12) is the translated label
// followed by 12.
QString caption(const char* text, qint32 number) {
    return StringMod::Translate(QString::fromLatin1(text)) + QString::number(number);
}

} // namespace

Overview DisplayResultsAfterCalculations(const NewDBFunctionsMod::CardSetInfo& S) {
    Overview o;
    // Sums in 64 bits: counts near the 32-bit limit must not wrap into a wrong decision.
    o.CanStudyNow = S.NewCardsLeftToday > 0 || S.ReviewCardsLeftToday > 0 || S.AgainCardsDueNow > 0;
    o.NormalStudyEnabled = o.CanStudyNow;
    // The congratulations frame shows only when something was studied today and nothing is due
    // now.
    o.ContinueFrameVisible = qint64(S.NewCardsStudiedToday) + S.ReviewCardsStudiedToday > 0 && !o.CanStudyNow;
    // Continue Learning also needs cards beyond today's limits.
    o.OfferContinueLearning = qint64(S.NewCardsAvailable) + S.DueCardsAvailable > 0 && o.ContinueFrameVisible;
    o.NewCardsCaption = caption("New Cards: ", S.NewCardsLeftToday);
    o.DueCardsCaption = caption("Review Cards: ", S.ReviewCardsLeftToday);
    o.StudiedTodayCaption = caption("Cards studied today: ", S.NewCardsStudiedToday);
    o.ReviewedTodayCaption = caption("Cards reviewed today: ", S.ReviewCardsStudiedToday);
    // Review ahead is offered without looking at the frame.
    o.OfferReviewAhead = !o.OfferContinueLearning && S.ReviewAheadCardsAvailable > 0 && !o.CanStudyNow;
    o.NewCardsEnabled = S.NewCardsLeftToday > 0;
    o.DueCardsEnabled = S.ReviewCardsLeftToday > 0;
    o.ShowStatisticsEnabled = S.StudiedCards > 0;
    if (o.OfferContinueLearning)
        o.ContinueCaption = StringMod::Translate(QStringLiteral("Continue Learning"));
    else if (o.OfferReviewAhead)
        o.ContinueCaption = StringMod::Translate(QStringLiteral("Review Ahead"));
    o.ContinueEnabled = o.OfferContinueLearning || o.OfferReviewAhead;

    // notice chooses between the info line and the study-today rows: exactly one of the two is
    // shown.
    bool notice = false;
    if (S.TotalCards <= 0) {
        o.Progress = 0;
        o.InfoText = StringMod::Translate(QString::fromLatin1(EmptySetText));
        notice = true;
    } else {
        o.Progress = CompletedPercent(S.StudiedCards, S.TotalCards);
        // The branches are tried in order, so the limits balloon appears only when nothing can be
        // studied or continued but cards remain beyond the daily limits.
        if (o.CanStudyNow || o.ContinueEnabled) {
            notice = false;
        } else if (S.NewCardsAvailable > 0 || S.DueCardsAvailable > 0) {
            // The daily limits hold the cards back.
            o.LimitsBalloon = true;
            o.InfoText = StringMod::Translate(QString::fromLatin1(NothingNowText));
            notice = true;
        } else if (S.AgainCardsDueNow != 0) {
            notice = false;
        } else {
            o.InfoText = StringMod::Translate(QString::fromLatin1(NothingNowText));
            notice = true;
        }
    }
    o.InfoVisible = notice;
    o.StudyTodayRowsVisible = !notice;
    return o;
}

double CompletedPercent(qint64 studied, qint64 total) {
    if (total <= 0 || studied <= 0)
        return 0;
    // Tenths of a percent: studied * 1000 / total, with the remainder deciding the rounding.
    const qint64 numerator = studied * 1000;
    qint64 tenths = numerator / total;
    // Doubling the remainder compares the dropped fraction with one half without dividing. For 3
    // of 16: 3000/16 is 187, remainder 8, doubled 16, which equals the total, and 187 is odd, so
    // 188, giving 18.8. For 1 of 16: 62, remainder 8, stays 62, giving 6.2.
    const qint64 twiceRest = (numerator % total) * 2;
    if (twiceRest > total || (twiceRest == total && tenths % 2 != 0))
        ++tenths;
    return double(tenths) / 10.0;
}

qint32 ContinueStudyKind(bool offerContinueLearning, bool offerReviewAhead) {
    // DisplayResultsAfterCalculations never sets both offers; if both are passed, Continue
    // Learning wins.
    if (offerContinueLearning)
        return 5;
    if (offerReviewAhead)
        return 6;
    return -1;
}

} // namespace CardSetOverview
