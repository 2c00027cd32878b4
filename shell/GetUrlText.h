#pragma once

#include <QString>

namespace GraphicsHelperFunctionsMod {

inline constexpr int UrlTextTimeLimitMs = 10000;
inline constexpr qint64 UrlTextMaxBytes = 64 * 1024;

// One HTTP GET, waited for while window events run (callers disable what must not be used
// meanwhile). Returns the body decoded as UTF-8, whatever the status. Fails with "" on any
// network error, after timeLimitMs for the whole request, for a body over 64 KiB, for a
// redirect to anything but http or https, and at once when the application is quitting.
QString GetUrlText(const QString& url, int timeLimitMs = UrlTextTimeLimitMs);

} // namespace GraphicsHelperFunctionsMod
