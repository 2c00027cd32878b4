#pragma once

#include "platform/Database.h"

#include <QString>

namespace monkeymedia {

// Makes videos (each with two subtitle tracks beside it), sounds and recordings in MEDIA with ffmpeg,
// and gives every card of the set mediaSetId and every third card of the others a back whose markers
// play them, so that random input meets the media windows. The error, or "" when all is in place.
QString Seed(platform::Database& db, const QString& mediaFolder, quint32 seed, qint32 mediaSetId);

} // namespace monkeymedia
