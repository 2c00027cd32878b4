#include "store/MediaCheck.h"

#include "platform/Database.h"
#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FileHandlingMod.h"
#include "store/LanguageDatabase.h"
#include "store/MediaKind.h"
#include "store/MediaMarkup.h"
#include "store/RunTimeError.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace ImportExportCheckMediaMod {

namespace {

// Kept whether or not a card lists them.
const char* const kBuiltInFiles[] = {"_1sec.mp3", "alert.png", "audio.png", "record.png", "SubArrow.png", "video.png"};

qint32 Percent(qint32 i, qint32 count) {
    return qint32((qint64(i) * 100) / count);
}

// One run; the transaction guard rolls the scratch tables back unless the run completes.
class Check {
public:
    explicit Check(MediaCheckWindow& window) : m_window(window) {}

    MediaCheckResult run() {
        m_window.setStatusVisible(2, false);
        m_window.setStatusVisible(0, true);
        m_window.setStatusVisible(1, true);
        m_window.setStatusText(0, StringMod::Translate(QStringLiteral("Check Database Media Files")));
        m_window.setStatusText(1, QString());

        const QString folder = BaseMod::MediaFolder;
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return failed(QStringLiteral("The media folder %1 cannot be found.").arg(folder));

        platform::Database& lang = StringMod::LanguageDb();
        platform::Transaction trans(lang);
        if (!trans.isActive())
            return failed(lang.lastError());
        if (!lang.execute(QStringLiteral("DELETE FROM DBFilesTable")) ||
            !lang.execute(QStringLiteral("DELETE FROM ActualFilesTable")))
            return failed(lang.lastError());

        if (!listActualFiles(lang, folder) || !listCardFiles(lang))
            return m_result;
        // A cancel that came with the last messages of the listing still deletes nothing.
        if (m_window.cancelProcess())
            return cancelled();

        platform::Recordset unlisted = lang.openRecordset(QStringLiteral(
            "SELECT text FROM ActualFilesTable A WHERE A.text not in (SELECT B.text FROM DBFilesTable B)"));
        if (!unlisted.isValid())
            return failed(unlisted.error());
        const qint32 count = unlisted.recordCount();
        for (qint32 i = 1; i <= count; ++i, unlisted.moveNext()) {
            m_window.setProgressValue(Percent(i, count));
            deleteUnlisted(lang, folder, unlisted.value(0).toString());
            m_window.processMessages();
            if (m_window.cancelProcess())
                return cancelled();
        }

        if (!trans.commit())
            return failed(lang.lastError());
        m_result.outcome = MediaCheckResult::Completed;
        return m_result;
    }

private:
    bool listActualFiles(platform::Database& lang, const QString& folder) {
        platform::Command insert = lang.createCommand(QStringLiteral("Insert Into [ActualFilesTable] Values(?)"));
        if (!insert.isValid())
            return fail(insert.error());
        const QStringList names =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QString& name : names) {
            if (!insert.bindText(1, name) || !insert.execute())
                return fail(insert.error());
            if (m_window.cancelProcess())
                return cancel();
            m_window.processMessages();
        }
        return true;
    }

    // Every name any card lists, and the built-in files. The card database is only read.
    bool listCardFiles(platform::Database& lang) {
        platform::Command insert = lang.createCommand(QStringLiteral("Insert Into [DBFilesTable] Values(?)"));
        if (!insert.isValid())
            return fail(insert.error());
        // A card names what its list holds and what its back refers to: the list may be empty or
        // stale (the names from the back are decoded, as the list holds them).
        platform::Recordset cards =
            NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT Card_Files, Card_Back FROM [Table1]"));
        if (!cards.isValid())
            return fail(cards.error());
        const qint32 count = cards.recordCount();
        for (qint32 i = 1; i <= count; ++i) {
            m_window.setProgressValue(Percent(i, count));
            QStringList pieces = StringMod::NullToEmpty(cards.value(0)).split(QLatin1Char('|'));
            try {
                pieces += FileHandlingMod::CardFilesFromHtml(StringMod::NullToEmpty(cards.value(1)))
                              .split(QLatin1Char('|'), Qt::SkipEmptyParts);
            } catch (const RunTimeError& error) {
                return fail(error.description());
            }
            pieces.removeDuplicates();
            for (const QString& piece : std::as_const(pieces)) {
                if (!insert.bindText(1, piece) || !insert.execute())
                    return fail(insert.error());
                m_window.processMessages();
            }
            if (m_window.cancelProcess())
                return cancel();
            cards.moveNext();
            m_window.processMessages();
        }
        for (const char* name : kBuiltInFiles) {
            if (!insert.bindText(1, QString::fromLatin1(name)) || !insert.execute())
                return fail(insert.error());
        }
        return true;
    }

    void deleteUnlisted(platform::Database& lang, const QString& folder, const QString& name) {
        // Only plain names of the media folder are ever deleted.
        if (!platform::Paths::IsPlainFileName(name))
            return;
        // A file made in this run may belong to a card still being edited; the clean-up at shutdown
        // deletes it if no card kept it.
        if (NewMediaFiles.Exists(name))
            return;
        const QString kind = MediaMod::MediaKindOf(name);
        if (kind == QLatin1String("subtitles"))
            return;
        if (FileHandlingMod::RemoveFile(folder + name))
            ++m_result.deletedFiles;
        m_window.setStatusText(1, QStringLiteral("Delete ") + name);
        if (kind == QLatin1String("video")) {
            const QString base = FileHandlingMod::BaseName(name);
            if (!base.isEmpty()) {
                deleteTrackUnlessListed(lang, folder, base, base + QStringLiteral(".txt"));
                deleteTrackUnlessListed(lang, folder, base, base + QStringLiteral("_2.txt"));
            }
        }
    }

    // A subtitle track stays when a card lists it itself, or lists a video of the same base name
    // (whose track it is); when the list cannot be asked, it stays too.
    void deleteTrackUnlessListed(platform::Database& lang, const QString& folder, const QString& base,
                                 const QString& name) {
        platform::SelectCommand listed = lang.createSelectCommand(
            QStringLiteral("SELECT text FROM DBFilesTable WHERE text=? OR substr(text, 1, length(?))=?"));
        const QString prefix = base + QLatin1Char('.');
        if (!listed.bindText(1, name) || !listed.bindText(2, prefix) || !listed.bindText(3, prefix))
            return;
        platform::Recordset rows = listed.execute();
        if (!rows.isValid())
            return;
        for (; !rows.eof(); rows.moveNext()) {
            const QString text = rows.value(0).toString();
            if (text == name || MediaMod::MediaKindOf(text) == QLatin1String("video"))
                return;
        }
        FileHandlingMod::RemoveFile(folder + name);
    }

    bool fail(const QString& error) {
        m_result.outcome = MediaCheckResult::Failed;
        m_result.error = error.isEmpty() ? QStringLiteral("The media check could not be completed.") : error;
        return false;
    }
    bool cancel() {
        m_result.outcome = MediaCheckResult::Cancelled;
        return false;
    }
    MediaCheckResult failed(const QString& error) {
        fail(error);
        return m_result;
    }
    MediaCheckResult cancelled() {
        cancel();
        return m_result;
    }

    MediaCheckWindow& m_window;
    MediaCheckResult m_result;
};

} // namespace

MediaCheckResult CheckDeletedMediaFilesSub(MediaCheckWindow& window) {
    return Check(window).run();
}

} // namespace ImportExportCheckMediaMod
