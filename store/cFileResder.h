#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Reads a whole text file whatever its encoding (UTF-16 LE/BE and UTF-8 by their byte-order marks,
// UTF-8 without a mark, else the system code page of store/SystemCodePage.h) and writes a text in
// one of five encodings. Keeps no state.
class cFileResder {
public:
    enum TextEncoding : qint32 {
        ANSI = 0,      // no mark; written as the low byte of each character (FromUnicode)
        UTF8BOM = 1,   // EF BB BF
        UTF8NoBOM = 2, // no mark
        UTF16LE = 3,   // FF FE
        UTF16BE = 4,   // FE FF
    };

    // The file's text; "" for an empty name, a missing, unreadable or empty file, and a broken
    // UTF-16 big-endian file. Never creates the file and never throws. With EnsureWinLFs, a text
    // without any CR LF gets its LF (or, when it has none, its CR) line ends turned into CR LF.
    QString FileRead(const QString& sFileName, bool EnsureWinLFs = false) const;

    // Replaces the file's content with the mark of the encoding and the encoded text (an empty
    // text gives a file holding just the mark). The new content is written beside the file and
    // renamed over it, so a failed write keeps the old content. An empty name does nothing.
    // Throws RunTimeError (source "FileWrite") for an unknown encoding or a failed write.
    void FileWrite(const QString& sFileName, const QString& strText, qint32 Encoding) const;

    // Deletes the file; true on success.
    bool Kill(const QString& lpFileName) const;

    // True when the bytes are valid UTF-8 (so decoding and encoding again keeps their count).
    bool IsUTF8Ex(const QByteArray& bytes) const;
    // True when the first ReadSize bytes hold at least one well-formed multi-byte UTF-8 sequence
    // and no stray continuation byte or broken sequence; false for a negative ReadSize.
    bool IsUTF8(const QByteArray& bytes, qint32 ReadSize) const;

    // The path itself when it exists, else "".
    QString GetShortPath(const QString& PathName) const;

    // UTF-8 bytes of the text; throws RunTimeError (source "ToUTF8") for an empty text.
    QByteArray ToUTF8(const QString& text) const;
    // The bytes from index lPos on decoded as UTF-8 (invalid sequences become U+FFFD); throws
    // RunTimeError (source "FromUTF8") when that gives an empty text or lPos is outside the bytes.
    QString FromUTF8(const QByteArray& UTF8, qint32 lPos = 0) const;

    // One character per byte (U+0000-U+00FF), and back: the low 8 bits of each UTF-16 unit.
    QString ToUnicode(const QByteArray& bytes) const;
    QByteArray FromUnicode(const QString& text) const;

    // "ANSI", "UTF8 (BOM EF BB BF)", "UTF8NoBOM", "UTF16LE (BOM FF FE)", "UTF16BE (BOM FE FF)";
    // an empty variant for any other code.
    QVariant EncodingVerbose(qint32 Encoding) const;

private:
    bool CheckBOM(const QByteArray& bytes, qint32 Encoding) const;
};
