#pragma once

#include <QString>

// One card of Table1 carried between the windows: loaded by ID, shown and edited, rated, saved and
// deleted. The object remembers the StudyCardType the card had when it was loaded (what a save
// counts) and the media files its back listed then (what a save compares with).
//
// StudyCardType: 1 new (never rated), 2 due, 3 again (last rated one star), 4 studied and not yet
// due; 0 no type. Dates are texts: DayStamp "yyyymmdd", MinuteStamp "yyyymmddhhmm", "0" never;
// they are compared as numbers.
class card {
public:
    card();

    qint32 CardID;                    // -1: no card loaded
    qint32 listID;                    // CardSetID
    QString Card_Front_Plain_Text;    //
    QString Card_Back;                // HTML
    QString Last_Study_Date;          // DayStamp of the last rating, "0" never
    QString Due_Date;                 // MinuteStamp of the next review
    QString Addition_Date;            // DayStamp of the card's creation
    QString Stars;                    // StarIndex + 1 of the last rating ("1".."5"), "0" never rated
    qint32 xAttemptNumber;            // what the interval schedule is given
    QString PreviousCardFiles;        // CardFilesList of the back as loaded
    QString Card_Files;               // CardFilesList of the back as loaded
    bool SuspendedCard;               // never chosen for study
    bool AvoidAdd2Statistics = false; // set by the card preview window: its saves count nothing
    qint32 InitialCardType = 0;       // StudyCardType right after loading: what a save counts

    // Adds one to today's NewCards (type 1) or DueCards (type 2) of the card set, creating today's
    // row when missing. Type 3 counts as due when the card was neither rated nor added today;
    // types 3 and 4 otherwise add nothing. Failures change nothing and are not reported.
    void Add2Statistics(qint32 xCardSetID, qint32 xCardType);
    // Applies a rating (StarIndex 0-4): the attempt number, Stars, the due moment (a DueDateText
    // "yyyy-mm-dd hh:mm"; empty keeps Due_Date) and Last_Study_Date = today. The next Save counts the
    // card. Throws RunTimeError 13, changing nothing, for a due text that is not a moment.
    void SubmitCardSub(qint32 StarIndex, const QString& XCalculatedDueDate);
    // The StudyCardType of the current fields.
    qint32 CardType() const;
    // Writes the row in one transaction of the card database with, when the save counts, today's
    // statistics; the back is stored with "./J/" picture addresses and Card_Files follows it. Only
    // after the commit are the session counter raised and the back's media files recorded as saved
    // (and those dropped since loading, made in this run, as discarded). A save counts when the
    // preview window did not forbid it and the card was answered (once per load) or is suspended
    // (every save). True when the row was written; false (nothing written or counted) when the row
    // is gone, the back cannot be read or the database fails.
    bool Save();
    // Loads the row; true when there is one. When there is none, or it cannot be read (database not
    // open, a column that is not what it should be), the fields are those of a new object (CardID
    // -1) and InitialCardType keeps its value.
    bool SearchCardByID(qint32 xCardID);
    bool StudiedToday() const;
    bool isAddedToday() const;
    // The current minute is later than Due_Date (a card due this very minute is not yet due).
    bool isDueDateReached() const;
    // Deletes the row; once it is really gone, the media files of the back as loaded are recorded
    // as discarded for the session. True when a row was deleted.
    bool DeleteCard();

private:
    void InitFields();
    // After a committed save: the back's files are kept for the session, and those the back listed
    // when loaded but no longer lists, if made in this run, are discarded.
    void HandleCardFiles(const QString& currentList);

    bool AnswerSubmitted = false;
    bool m_answerCounted = false; // this load's answer was counted by a committed save
};
