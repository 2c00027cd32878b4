#pragma once

#include <QString>

// What became of the update the main program last handed to the updater, kept in the per-user
// settings (section "Updates"), so that an update that was not installed is not forced on the
// learner at every start. Both programs read and write it.
namespace platform::UpdateOffer {

// The main program notes the update (version and download link) it hands to the updater.
void NoteOffered(const QString& version, const QString& link);

// The update last noted was not installed (refused, failed, put back, or given up by the learner).
void NoteNotInstalled();

// True when exactly this update was handed over before and not installed.
bool NotInstalledBefore(const QString& version, const QString& link);

} // namespace platform::UpdateOffer
