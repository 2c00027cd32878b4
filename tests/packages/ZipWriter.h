#pragma once

// Writes ZIP archives of stored (uncompressed, unencrypted) entries with any name, size or Unix
// mode, so that tests can make the packages a well-behaved archive tool never would.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QString>

namespace testsupport {

struct ZipEntry {
    QByteArray name;
    QByteArray data;
    quint32 unixMode = 0100644; // 0120777 makes a symbolic link whose target is the data
};

inline quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

inline QByteArray zipOf(const QList<ZipEntry>& entries) {
    QByteArray out;
    QByteArray central;
    for (const ZipEntry& entry : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(entry.data);
        putLe(out, 0x04034b50, 4);
        putLe(out, 10, 2); // version needed
        putLe(out, 0, 2);  // flags
        putLe(out, 0, 2);  // stored
        putLe(out, 0, 2);  // time
        putLe(out, 0x5921, 2);
        putLe(out, crc, 4);
        putLe(out, quint32(entry.data.size()), 4);
        putLe(out, quint32(entry.data.size()), 4);
        putLe(out, quint32(entry.name.size()), 2);
        putLe(out, 0, 2);
        out += entry.name;
        out += entry.data;

        putLe(central, 0x02014b50, 4);
        putLe(central, (3u << 8) | 20u, 2); // made on Unix: the external attributes hold the mode
        putLe(central, 10, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, 0x5921, 2);
        putLe(central, crc, 4);
        putLe(central, quint32(entry.data.size()), 4);
        putLe(central, quint32(entry.data.size()), 4);
        putLe(central, quint32(entry.name.size()), 2);
        putLe(central, 0, 2); // extra
        putLe(central, 0, 2); // comment
        putLe(central, 0, 2); // disk
        putLe(central, 0, 2); // internal attributes
        putLe(central, entry.unixMode << 16, 4);
        putLe(central, offset, 4);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, quint32(entries.size()), 2);
    putLe(out, quint32(entries.size()), 2);
    putLe(out, quint32(central.size()), 4);
    putLe(out, centralOffset, 4);
    putLe(out, 0, 2);
    return out;
}

inline bool writeZip(const QString& path, const QList<ZipEntry>& entries) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(zipOf(entries)) >= 0;
}

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::ZipEntry)
