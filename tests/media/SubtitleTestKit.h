#pragma once

// What the subtitle window tests share: the build's lang.db opened from a temporary program folder, and
// SRT text made from cues.

#include "store/BaseMod.h"
#include "store/LanguageDatabase.h"
#include "store/StringMod.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <utility>

namespace subtitletest {

// Opens a copy of the build's lang.db as the program's language database while it lives.
class LanguageDbCopy {
public:
    bool open() {
        m_oldAppFolder = BaseMod::AppFolder;
        const QString shipped = qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QStringLiteral("/lang.db");
        if (!QFile::copy(shipped, m_program.filePath("lang.db")))
            return false;
        BaseMod::AppFolder = m_program.path() + QLatin1Char('/');
        StringMod::ConnectTovConfigDB();
        return StringMod::LanguageDb().isOpen();
    }
    ~LanguageDbCopy() {
        StringMod::CloseLanguageDatabase();
        BaseMod::AppFolder = m_oldAppFolder;
    }

private:
    QTemporaryDir m_program;
    QString m_oldAppFolder;
};

// SRT text of cues (start in ms, caption), each 800 ms long.
inline QByteArray Srt(const QList<std::pair<qint32, QString>>& cues) {
    QByteArray text;
    int n = 0;
    auto stamp = [](qint32 ms) {
        return QStringLiteral("%1:%2:%3,%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    for (const auto& [start, caption] : cues)
        text +=
            QStringLiteral("%1\n%2 --> %3\n%4\n\n").arg(++n).arg(stamp(start), stamp(start + 800), caption).toUtf8();
    return text;
}

} // namespace subtitletest
