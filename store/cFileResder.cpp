/*
 * Reads and writes text files. Reading takes the encoding from a byte-order mark, then tries
 * strict UTF-8, and otherwise falls back to the system code page; every failure reads as an empty
 * string. Writing puts the chosen encoding's mark in front and replaces the file through
 * QSaveFile, throwing RunTimeError on failure. The other members are byte-level helpers: mark
 * checks, UTF-8 tests and conversions, and a Latin-1 pair.
 */
#include "store/cFileResder.h"

#include "platform/Paths.h"
#include "store/RunTimeError.h"
#include "store/SystemCodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QString FromUtf16(const QByteArray& bytes, qsizetype from, bool bigEndian) {
    // For example, 7 bytes with a 2-byte mark leave 5, which give 2 code units.
    const qsizetype units = (bytes.size() - from) / 2; // an odd last byte is no code unit
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData()) + from;
    for (qsizetype i = 0; i < units; ++i, in += 2)
        out[i] = QChar(bigEndian ? char16_t((in[0] << 8) | in[1]) : char16_t(in[0] | (in[1] << 8)));
    return text;
}

QByteArray ToUtf16(const QString& text, bool bigEndian) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = char(bigEndian ? u >> 8 : u & 0xFF);
        *out++ = char(bigEndian ? u & 0xFF : u >> 8);
    }
    return bytes;
}

} // namespace

QString cFileResder::FileRead(const QString& sFileName, bool EnsureWinLFs) const {
    if (sFileName.isEmpty())
        return QString();
    QFile file(sFileName);
    // Directories and other paths that are not regular files read as empty too.
    if (!QFileInfo(sFileName).isFile() || !file.open(QIODevice::ReadOnly))
        return QString(); // a missing file reads as empty and is not created
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QString();
    file.close();

    QString text;
    try {
        // The marks are checked before emptiness. UTF-16LE drops an odd last byte, while UTF-16BE
        // with an odd size reads as empty.
        if (CheckBOM(bytes, UTF16LE)) {
            text = FromUtf16(bytes, 2, false);
        } else if (CheckBOM(bytes, UTF16BE)) {
            if (bytes.size() % 2 != 0)
                return QString();
            text = FromUtf16(bytes, 2, true);
        } else if (CheckBOM(bytes, UTF8BOM)) {
            // A file holding only the UTF-8 mark reads as empty, since FromUTF8 would throw on it.
            text = bytes.size() > 3 ? FromUTF8(bytes, 3) : QString();
        } else if (bytes.isEmpty()) {
            return QString();
        } else if (IsUTF8Ex(bytes)) {
            text = FromUTF8(bytes, 0);
        } else {
            text = SystemCodePage::decode(bytes);
        }
    } catch (const RunTimeError&) {
        return QString();
    }

    // Line ends are converted only when the text holds no CRLF at all. "a\nb" becomes "a\r\nb",
    // and text with only lone CRs has each one widened. Text that already mixes CRLF with lone LFs
    // is left as it is.
    if (EnsureWinLFs && !text.contains(QStringLiteral("\r\n"))) {
        if (text.contains(QLatin1Char('\n')))
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        else if (text.contains(QLatin1Char('\r')))
            text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    }
    return text;
}

void cFileResder::FileWrite(const QString& sFileName, const QString& strText, qint32 Encoding) const {
    if (sFileName.isEmpty())
        return;
    QByteArray bytes;
    // An unknown Encoding throws before the file is opened, so the existing file is untouched.
    switch (Encoding) {
    case ANSI:
        // One byte a character, its low 8 bits: what ToUnicode reads back.
        bytes = FromUnicode(strText);
        break;
    case UTF8BOM:
        bytes = QByteArray("\xEF\xBB\xBF") + strText.toUtf8();
        break;
    case UTF8NoBOM:
        bytes = strText.toUtf8();
        break;
    case UTF16LE:
        bytes = QByteArray("\xFF\xFE") + ToUtf16(strText, false);
        break;
    case UTF16BE:
        bytes = QByteArray("\xFE\xFF") + ToUtf16(strText, true);
        break;
    default:
        throw RunTimeError(5, QStringLiteral("FileWrite"), QStringLiteral("Invalid procedure call or argument"));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(sFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw RunTimeError(75, QStringLiteral("FileWrite"), file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw RunTimeError(75, QStringLiteral("FileWrite"), error);
    }
    if (!file.commit())
        throw RunTimeError(75, QStringLiteral("FileWrite"), file.errorString());
}

bool cFileResder::Kill(const QString& lpFileName) const {
    // Gives false for an empty name, a missing path or a directory; only a regular file is
    // removed.
    return !lpFileName.isEmpty() && QFileInfo(lpFileName).isFile() && QFile::remove(lpFileName);
}

bool cFileResder::IsUTF8Ex(const QByteArray& bytes) const {
    // ConvertInitialBom keeps a leading mark as U+FEFF instead of dropping it, so valid input
    // re-encodes to exactly its own size. A decode error or any size difference means the bytes
    // are not UTF-8.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && text.toUtf8().size() == bytes.size();
}

bool cFileResder::IsUTF8(const QByteArray& bytes, qint32 ReadSize) const {
    if (ReadSize < 0)
        return false;
    const qsizetype size = qMin<qsizetype>(ReadSize, bytes.size());
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype sequences = 0;
    for (qsizetype i = 0; i < size;) {
        const uchar lead = b[i];
        // ASCII and the bytes 254 and 255 are skipped as single characters.
        if (lead <= 127 || lead >= 254) {
            ++i;
            continue;
        }
        // A continuation byte where a lead byte is expected rules out UTF-8.
        if (lead <= 191)
            return false;
        const int follow = lead <= 223 ? 1 : lead <= 239 ? 2 : lead <= 247 ? 3 : lead <= 251 ? 4 : 5;
        // With size 4, a two-byte sequence starting at index 3 gives 4 >= 4 and stops the scan
        // without being counted.
        if (i + follow >= size)
            break; // the sequence runs past the inspected bytes
        for (int k = 1; k <= follow; ++k) {
            if (b[i + k] < 128 || b[i + k] > 191)
                return false;
        }
        ++sequences;
        i += follow + 1;
    }
    // At least one complete multi-byte sequence is needed: "caf" followed by C3 A9 with ReadSize 5
    // gives true, and pure ASCII gives false.
    return sequences > 0;
}

QString cFileResder::GetShortPath(const QString& PathName) const {
    return platform::Paths::ShortPath(PathName);
}

QByteArray cFileResder::ToUTF8(const QString& text) const {
    if (text.isEmpty())
        throw RunTimeError(5, QStringLiteral("ToUTF8"), QStringLiteral("WideCharToMultiByte"));
    return text.toUtf8();
}

QString cFileResder::FromUTF8(const QByteArray& UTF8, qint32 lPos) const {
    // An lPos equal to the size is out of range too, so at least one byte must be left to decode.
    if (lPos < 0 || lPos >= UTF8.size())
        throw RunTimeError(5, QStringLiteral("FromUTF8"), QStringLiteral("MultiByteToWideChar"));
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(UTF8).sliced(lPos));
    if (text.isEmpty())
        throw RunTimeError(5, QStringLiteral("FromUTF8"), QStringLiteral("MultiByteToWideChar"));
    return text;
}

QString cFileResder::ToUnicode(const QByteArray& bytes) const {
    // Each byte becomes the character of the same value, which undoes FromUnicode for characters
    // up to U+00FF.
    return QString::fromLatin1(bytes);
}

QByteArray cFileResder::FromUnicode(const QString& text) const {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return bytes;
}

QVariant cFileResder::EncodingVerbose(qint32 Encoding) const {
    switch (Encoding) {
    case ANSI:
        return QStringLiteral("ANSI");
    case UTF8BOM:
        return QStringLiteral("UTF8 (BOM EF BB BF)");
    case UTF8NoBOM:
        return QStringLiteral("UTF8NoBOM");
    case UTF16LE:
        return QStringLiteral("UTF16LE (BOM FF FE)");
    case UTF16BE:
        return QStringLiteral("UTF16BE (BOM FE FF)");
    default:
        return QVariant();
    }
}

// Only the leading bytes are compared; ANSI and UTF8NoBOM have no mark and always give false.
bool cFileResder::CheckBOM(const QByteArray& bytes, qint32 Encoding) const {
    switch (Encoding) {
    case UTF8BOM:
        return bytes.startsWith("\xEF\xBB\xBF");
    case UTF16LE:
        return bytes.startsWith("\xFF\xFE");
    case UTF16BE:
        return bytes.startsWith("\xFE\xFF");
    default:
        return false;
    }
}
