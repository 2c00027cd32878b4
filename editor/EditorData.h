#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the card editor does to a card back on its way in, without a browser.
namespace EditorData {

// Points every picture of the back at the media folder (a folder path ending in "/"): its source
// becomes the folder's file: address followed by the text after the source's last "/" (the whole
// source when it has none), as new pictures are written. Inline pictures (data: of any type), web
// addresses (http, https) and pictures without a source stay as they are, and so does the rest of the
// markup, byte for byte; markup that cannot be parsed comes back unchanged.
QString RelocateImageSources(const QString& html, const QString& mediaFolder);

// The back with the source of every picture, trimmed, given to relocate, which returns the new source
// or nothing to leave it; the rest of the markup stays byte for byte, and markup that cannot be parsed
// comes back unchanged.
QString MapImageSources(const QString& html,
                        const std::function<std::optional<QString>(const QString& address)>& relocate);

} // namespace EditorData
