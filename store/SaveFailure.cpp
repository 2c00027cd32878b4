/*
 * Turns a failed card write into the text the learner reads, adding the full-disk explanation and
 * lengthening the notice only when the card database reports that its last failed write found no
 * space.
 */
#include "store/SaveFailure.h"

#include "store/CardDatabase.h"
#include "store/StringMod.h"

namespace SaveFailure {

QString DiskFullText() {
    return StringMod::Translate(
        QStringLiteral("The disk is full: there is not sufficient free space in the location of 'ZorvekData' folder. "
                       "Please look at 'How to use the program?' help to get solutions for storage space."));
}

bool CardDatabaseDiskFull() {
    return NewDBFunctionsMod::CardDb().diskWasFull();
}

QString CardNotSaved(const QString& message) {
    const QString said = StringMod::Translate(message);
    return CardDatabaseDiskFull() ? said + QLatin1Char(' ') + DiskFullText() : said;
}

int NoticeMs(int shortMs) {
    // NoticeMs(2000) gives 5000 after a full disk and 2000 otherwise.
    return CardDatabaseDiskFull() ? 5000 : shortMs;
}

} // namespace SaveFailure
