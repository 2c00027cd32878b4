// The study screen's two pure rule sets: the navigation history over the cards shown and the end
// panel's offer after a run.

#include "study/EndOfRunOffer.h"
#include "study/NextBackObj.h"

#include <QtTest>

using NewDBFunctionsMod::CardSetInfo;

// Registers CardSetInfo with Qt's metatype system so that endOffer_data can declare a column of it
// and endOffer can QFETCH it; without this the column declaration does not compile.
Q_DECLARE_METATYPE(CardSetInfo)

namespace {

// Runs a script of history operations separated by spaces: "+id" adds, "-id" removes, "<" back,
// ">" next, ">>" last, "C" clears. Returns what the three moves returned, joined by ",".
QString run(NextBackObj& history, const QString& script) {
    // Only the three moves add to this list, so a script like "+1 +2 +3 < <" yields "2,1". A move
    // with nothing to return adds an empty string, which is why "< > >>" on a new history joins to
    // ",,".
    QStringList returned;
    // SkipEmptyParts keeps a doubled space from producing an empty step, which would otherwise
    // reach the qFatal branch below.
    for (const QString& op : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (op.startsWith(QLatin1Char('+')))
            history.AddCardToForwardAndBackwardList(op.mid(1));
        else if (op.startsWith(QLatin1Char('-')))
            history.RemoveCardFromNavigationList(op.mid(1));
        else if (op == QLatin1String("<"))
            returned << history.BackCMD();
        else if (op == QLatin1String(">"))
            returned << history.NextCmd();
        else if (op == QLatin1String(">>"))
            returned << history.LastItemCmd();
        else if (op == QLatin1String("C"))
            history.Clear();
        else
            qFatal("unknown history step %s", qPrintable(op));
        // Whatever happened, the position names an entry or nothing, and the flags follow it.
        const qint32 position = history.CurrentPosition();
        // The position is 1-based: after "+1 +2 +3" it is 3 with three entries, and 0 means no
        // entry is current.
        const qint32 count = qint32(history.Entries().size());
        // Returning a message instead of the moves' results makes the QCOMPARE in history() fail
        // and print which step broke the rule, rather than failing later on a final state.
        if (position < 0 || position > count)
            return QStringLiteral("position %1 outside %2 entries").arg(position).arg(count);
        // Back is allowed only past the first entry and Next only before the last. For example,
        // "+1 +2 +3 < <" leaves position 1 of 3, so back is false and next is true; with position
        // 0 of 2, next is still true.
        if (history.BackAbility != (position > 1) || history.NextAbility != (count > 0 && position < count))
            return QStringLiteral("stale flags after %1").arg(op);
    }
    // For example, "+1 +2 C +5 <" has a single move, which returns "5", so the result is "5" with
    // no separators.
    return returned.join(QLatin1Char(','));
}

// The arguments follow the order noted above the endOffer rows; any other CardSetInfo fields keep
// their defaults.
CardSetInfo counts(qint32 newLeft, qint32 reviewLeft, qint32 newAvailable, qint32 dueAvailable, qint32 ahead) {
    CardSetInfo info;
    info.NewCardsLeftToday = newLeft;
    info.ReviewCardsLeftToday = reviewLeft;
    info.NewCardsAvailable = newAvailable;
    info.DueCardsAvailable = dueAvailable;
    info.ReviewAheadCardsAvailable = ahead;
    return info;
}

} // namespace

class StudyRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each test slot reads its rows from the matching _data slot, one run per row.
    void history_data();
    void history();
    void endOffer_data();
    void endOffer();
};

// "entries" is the final list joined by commas, "position" is the 1-based CurrentPosition, and
// back/next are the expected BackAbility/NextAbility flags after the script.
void StudyRulesTest::history_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");

    QTest::newRow("new history") << "< > >>"
                                 << ",,"
                                 << "" << 0 << false << false;
    QTest::newRow("three added") << "+1 +2 +3"
                                 << ""
                                 << "1,2,3" << 3 << true << false;
    QTest::newRow("back twice") << "+1 +2 +3 < <"
                                << "2,1"
                                << "1,2,3" << 1 << false << true;
    // Back at the first entry returns that entry again rather than nothing, giving "2,1,1".
    QTest::newRow("back past the first") << "+1 +2 +3 < < <"
                                         << "2,1,1"
                                         << "1,2,3" << 1 << false << true;
    QTest::newRow("re-add the current") << "+1 +2 +3 < < +1"
                                        << "2,1"
                                        << "1,2,3" << 1 << false << true;
    // Re-adding an entry that is already present leaves the list unchanged but moves the position
    // to it: +3 from position 1 jumps to 3.
    QTest::newRow("re-add the last") << "+1 +2 +3 < < +3"
                                     << "2,1"
                                     << "1,2,3" << 3 << true << false;
    QTest::newRow("add while back keeps later") << "+1 +2 +3 < < +4"
                                                << "2,1"
                                                << "1,2,3,4" << 4 << true << false;
    // A card shown again is moved from its place to the end: 1,2,3,4 with +2 becomes 1,3,4,2, with
    // position 4.
    QTest::newRow("shown again moves to the end") << "+1 +2 +3 < < +4 +2"
                                                  << "2,1"
                                                  << "1,3,4,2" << 4 << true << false;
    QTest::newRow("next on the last") << "+1 +2 >"
                                      << ""
                                      << "1,2" << 2 << true << false;
    QTest::newRow("next and last") << "+1 +2 +3 < < > >>"
                                   << "2,1,2,3"
                                   << "1,2,3" << 3 << true << false;
    // Ids are compared as text, so "01" and "1", and "a" and "A", are four separate entries.
    QTest::newRow("ids are exact text") << "+a +A +01 +1"
                                        << ""
                                        << "a,A,01,1" << 4 << true << false;
    QTest::newRow("clear, then add") << "+1 +2 C"
                                     << ""
                                     << "" << 0 << false << false;
    QTest::newRow("after clear") << "+1 +2 C +5 <"
                                 << "5"
                                 << "5" << 1 << false << false;

    // Removing an id that is not in the list changes neither the entries nor the position.
    QTest::newRow("remove unknown") << "+1 +2 -9"
                                    << ""
                                    << "1,2" << 2 << true << false;
    QTest::newRow("remove before the position") << "+1 +2 +3 < -1"
                                                << "2"
                                                << "2,3" << 1 << false << true;
    QTest::newRow("remove the current") << "+1 +2 +3 < -2"
                                        << "2"
                                        << "1,3" << 1 << false << true;
    QTest::newRow("remove after the position") << "+1 +2 +3 < < -3"
                                               << "2,1"
                                               << "1,2" << 1 << false << true;
    QTest::newRow("remove the current last") << "+1 +2 +3 -3"
                                             << ""
                                             << "1,2" << 2 << true << false;
    QTest::newRow("then add") << "+1 +2 +3 -3 +4"
                              << ""
                              << "1,2,4" << 3 << true << false;
    QTest::newRow("remove the last twice, back") << "+1 +2 +3 -3 -2 <"
                                                 << "1"
                                                 << "1" << 1 << false << false;
    // Removing the current first entry leaves position 0 with Next still possible. The rows below
    // show that Back then returns nothing, while Next returns "2" and moves to position 1.
    QTest::newRow("remove the current first") << "+1 +2 +3 < < -1"
                                              << "2,1"
                                              << "2,3" << 0 << false << true;
    QTest::newRow("then back and add") << "+1 +2 +3 < < -1 < +9"
                                       << "2,1,"
                                       << "2,3,9" << 3 << true << false;
    QTest::newRow("then next") << "+1 +2 +3 < < -1 >"
                               << "2,1,2"
                               << "2,3" << 1 << false << true;
    QTest::newRow("remove the only entry") << "+1 -1 < > >>"
                                           << ",,"
                                           << "" << 0 << false << false;
    // Only the first "<" returns something ("2"). Once every entry is gone, the three moves each
    // return an empty string, giving "2,,,".
    QTest::newRow("remove every entry") << "+1 +2 +3 < -1 -2 -3 < > >>"
                                        << "2,,,"
                                        << "" << 0 << false << false;
    QTest::newRow("every entry, then add") << "+1 +2 +3 -2 -3 -1 +7"
                                           << ""
                                           << "7" << 1 << false << false;
}

void StudyRulesTest::history() {
    QFETCH(QString, script);
    QFETCH(QString, returned);
    QFETCH(QString, entries);
    QFETCH(int, position);
    QFETCH(bool, back);
    QFETCH(bool, next);
    // A new history for each row, so no row sees another row's entries.
    NextBackObj history;
    QCOMPARE(run(history, script), returned);
    QCOMPARE(history.Entries().join(QLatin1Char(',')), entries);
    QCOMPARE(history.CurrentPosition(), position);
    QCOMPARE(history.BackAbility, back);
    QCOMPARE(history.NextAbility, next);
}

// "kind" is the study kind of the run just finished and "nextKind" is the kind that Continue would
// start; -1 means no continue is offered.
void StudyRulesTest::endOffer_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<CardSetInfo>("info");
    QTest::addColumn<int>("nextKind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("offerText");
    QTest::addColumn<bool>("clickable");

    // Per these rows, kinds 0, 1 and 2 continue as 3, 4 and 5 when more cards are available. Kinds
    // 2, 4 and 5 fall to 6, "Review Ahead", when only review-ahead cards remain.
    const QString cont = QStringLiteral("Continue Learning"), ahead = QStringLiteral("Review Ahead");
    // counts(new left today, review left today, new available, due available, review ahead available)
    QTest::newRow("new only, more new") << 0 << counts(0, 0, 4, 0, 0) << 3 << cont << "OR" << false;
    QTest::newRow("new only, none left") << 0 << counts(0, 0, 0, 9, 9) << -1 << cont << "OR" << false;
    // The offer text becomes a clickable count of the other card type left today; otherwise it is
    // the plain "OR".
    QTest::newRow("new only, reviews today")
        << 0 << counts(0, 3, 0, 3, 0) << -1 << cont << "You still have 3 review cards" << true;
    QTest::newRow("new only, both today")
        << 0 << counts(2, 3, 2, 3, 0) << 3 << cont << "You still have 3 review cards" << true;
    QTest::newRow("review only, more due") << 1 << counts(0, 0, 0, 5, 0) << 4 << cont << "OR" << false;
    QTest::newRow("review only, new today")
        << 1 << counts(6, 0, 6, 0, 2) << -1 << cont << "You still have 6 new cards" << true;
    QTest::newRow("both, more to learn") << 2 << counts(1, 1, 1, 0, 5) << 5 << cont << "OR" << false;
    QTest::newRow("both, only ahead") << 2 << counts(0, 0, 0, 0, 5) << 6 << ahead << "OR" << false;
    QTest::newRow("both, nothing") << 2 << counts(0, 0, 0, 0, 0) << -1 << cont << "OR" << false;
    // Available counts at the qint32 maximum must still give kind 5.
    QTest::newRow("both, counts at the limit")
        << 2 << counts(0, 0, 2147483647, 2147483647, 0) << 5 << cont << "OR" << false;
    // Kinds 3 and 6 never continue, whatever is available. The count goes into the text as it is,
    // so one card reads "1 new cards".
    QTest::newRow("more new never continues")
        << 3 << counts(4, 0, 9, 9, 9) << -1 << cont << "You still have 4 new cards" << true;
    QTest::newRow("more review, ahead") << 4 << counts(0, 0, 0, 0, 1) << 6 << ahead << "OR" << false;
    QTest::newRow("more review, none ahead")
        << 4 << counts(0, 2, 0, 7, 0) << -1 << cont << "You still have 2 review cards" << true;
    QTest::newRow("more of both, ahead") << 5 << counts(3, 3, 3, 3, 1) << 6 << ahead << "OR" << false;
    QTest::newRow("more of both, none ahead") << 5 << counts(0, 0, 5, 5, 0) << -1 << cont << "OR" << false;
    QTest::newRow("review ahead never continues")
        << 6 << counts(1, 0, 1, 1, 8) << -1 << cont << "You still have 1 new cards" << true;
    // A kind of -1 and an unknown kind of 7 both get no continue and a plain, unclickable label.
    QTest::newRow("no session") << -1 << counts(1, 1, 1, 1, 1) << -1 << cont << "OR" << false;
    QTest::newRow("unknown kind") << 7 << counts(1, 1, 1, 1, 1) << -1 << cont << "OR" << false;
}

void StudyRulesTest::endOffer() {
    QFETCH(int, kind);
    QFETCH(CardSetInfo, info);
    QFETCH(int, nextKind);
    QFETCH(QString, caption);
    QFETCH(QString, offerText);
    QFETCH(bool, clickable);
    // For computes the offer only from the kind and the counts passed in, so these rows need no
    // database or window.
    const EndOfRunOffer::Offer offer = EndOfRunOffer::For(kind, info);
    QCOMPARE(offer.NextStudyKind, nextKind);
    // ContinuePossible must agree with NextStudyKind, so the nextKind column checks both.
    QCOMPARE(offer.ContinuePossible, nextKind != -1);
    QCOMPARE(offer.ContinueCaption, caption);
    QCOMPARE(offer.OfferText, offerText);
    QCOMPARE(offer.OfferClickable, clickable);
}

// The tested rules build no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(StudyRulesTest)
#include "tst_studyrules.moc"
