#pragma once

#include "store/CardSetStatus.h"

#include <QString>

// The card-set overview of the main window as pure functions of a set's counts: the window applies
// the result to its controls.
namespace CardSetOverview {

struct Overview {
    // The offers the buttons read until the next calculation.
    bool CanStudyNow = false;
    bool OfferContinueLearning = false;
    bool OfferReviewAhead = false;

    QString NewCardsCaption;      // NewCardsLBL
    QString DueCardsCaption;      // DueCardsLBL
    QString StudiedTodayCaption;  // CardsStudied2dayLBL
    QString ReviewedTodayCaption; // CardsReviewed2dayLBL
    bool NewCardsEnabled = false;
    bool DueCardsEnabled = false;
    bool NormalStudyEnabled = false; // "Start Now", which also blinks while enabled
    bool ShowStatisticsEnabled = false;

    bool ContinueFrameVisible = false; // the congratulations frame, brought to the front
    bool ContinueEnabled = false;
    QString ContinueCaption; // empty: the button keeps its last caption

    double Progress = 0; // CardSetStatusBar, percent
    bool InfoVisible = false;
    QString InfoText; // empty: InfoLbl keeps its text
    // The balloon at the notice anchor that points to the daily limits (BalloonText, 2500 ms).
    bool LimitsBalloon = false;
    bool StudyTodayRowsVisible = false;
};

inline constexpr const char* EmptySetText =
    "The card set is empty, add or create new cards inside it to start studying.";
inline constexpr const char* NothingNowText = "No cards to study for now.";
inline constexpr const char* LimitsText =
    "Change the number of daily new and review cards you are studying for this card set.";
inline constexpr int LimitsBalloonMs = 2500;

Overview DisplayResultsAfterCalculations(const NewDBFunctionsMod::CardSetInfo& S);

// The share of the set's cards studied at least once, in percent rounded to one decimal with halves to
// even. Worked out on the whole counts, so that a tie is an exact tie; 0 for an empty set.
double CompletedPercent(qint64 studied, qint64 total);

// The StudyKind the continue button starts: 5 (more new and review cards) for "Continue Learning", 6
// (review ahead) for "Review Ahead", -1 when it offers nothing.
qint32 ContinueStudyKind(bool offerContinueLearning, bool offerReviewAhead);

} // namespace CardSetOverview
