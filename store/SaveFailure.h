#pragma once

#include <QString>

// Why a card could not be written, in the words the learner reads. A full disk is named as the
// package import names it, with the place to look for more room.
namespace SaveFailure {

// "The disk is full: there is not sufficient free space ..." (translated).
QString DiskFullText();

// True when the card database's last failed write found no space on its disk.
bool CardDatabaseDiskFull();

// The message (translated), followed by the full-disk text when that is why the write failed.
QString CardNotSaved(const QString& message);

// How long a notice of CardNotSaved(message) stays: the import's time for a full disk, else shortMs.
int NoticeMs(int shortMs);

} // namespace SaveFailure
