#pragma once

#include <QByteArray>
#include <QString>

// The single-byte "system code page" of texts without a byte-order mark: files in the code-page
// branch of the text readers, texts written for other programs, resources that are not UTF-8.
// It is fixed to Windows-1252 (Latin-1 with the 1252 characters at 0x80-0x9F; the five bytes that
// 1252 leaves undefined map to the C1 controls of the same value), so that it does not depend on
// the locale of the machine.
namespace SystemCodePage {

QString decode(const QByteArray& bytes);
// Characters without a byte in the code page become "?".
QByteArray encode(const QString& text);

} // namespace SystemCodePage
