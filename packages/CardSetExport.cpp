/*
 * Exports one card set as a package. ExportCardSetDatabase copies the set's cards, statistics and
 * settings row into a fresh exchange database, page by page, and suffixes each media file the
 * cards name, collecting those names. Run then writes the names to a list file and has the archive
 * tool pack them under a hidden temporary name beside the target. It checks the exit code and the
 * listing before renaming the package over the target. While Run works, a setting records the
 * temporary name for RemoveLeftoverPartFile, and a CleanUp object removes the working files on
 * every return.
 */
#include "packages/CardSetExport.h"

#include "packages/ExchangeDatabase.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/MediaFolder.h"
#include "store/MediaKind.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

#include <cstdio>
#include <functional>

namespace {

// Rows fetched per page. A page shorter than this ends a walk, so a set of exactly 1024 rows costs
// a third, empty page.
constexpr int kPageRows = 512;
// Minimum milliseconds between two event runs from Pump. If each row takes 1 ms, the window's
// events run about every 16 rows.
constexpr qint64 kEventsEveryMs = 16;

// Lets the window's events run now and then rather than after every row.
class Pump {
public:
    // The clock starts at construction, so the first call runs events only once 16 ms have passed.
    explicit Pump(ImportExportCheckMediaMod::MediaCheckWindow& window) : m_window(window) { m_clock.start(); }
    void operator()() {
        if (m_clock.elapsed() >= kEventsEveryMs) {
            m_window.processMessages();
            m_clock.restart();
        }
    }

private:
    ImportExportCheckMediaMod::MediaCheckWindow& m_window;
    QElapsedTimer m_clock;
};

// Reads the set's rows of page (its parameters: the set, the last ID read, the page size) in ID order, a
// page at a time, and hands each row's columns to row, which returns false to stop. False when a page
// could not be read, the user cancelled or row stopped.
bool WalkSetRows(platform::Command& page, qint32 cardSetId, int columns,
                 ImportExportCheckMediaMod::MediaCheckWindow& window, Pump& pump,
                 const std::function<bool(const QVariant*)>& row) {
    // Keyset paging: each page asks for IDs above the last one seen instead of using an offset, so
    // no page re-reads earlier rows. The first page binds ID>-1.
    qint64 lastId = -1;
    QVector<QVariant> values;
    for (;;) {
        values.clear();
        // The parameter order (set, last ID, page size) matches the placeholders of both queries
        // that Run's export passes in.
        if (!page.bindInt32(1, cardSetId) || !page.bindInt64(2, lastId) || !page.bindInt32(3, kPageRows) ||
            !page.executeSelect(&values))
            return false;
        // Results arrive as one flat vector of values, row after row. For example, 5500 values
        // with 11 columns give 500 rows.
        const int rows = values.size() / columns;
        for (int r = 0; r < rows; ++r) {
            // Cancellation is checked before every row, so a cancel stops the walk within one row.
            if (window.cancelProcess())
                return false;
            const QVariant* v = values.constData() + r * columns;
            // Column 0 must be the ID, because paging continues from it. Both callers select ID
            // first.
            lastId = v[0].toLongLong();
            if (!row(v))
                return false;
            pump();
        }
        // A short page means the table has no rows left after lastId.
        if (rows < kPageRows)
            return true;
    }
}

// Turns SQL NULL into a null QString instead of converting it, and gives every other value as
// text.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Gives one media file the suffix when it is there; true when it was renamed.
bool packMediaFile(const QString& name, QStringList* packedMedia) {
    // MediaFolder is joined without a separator, so it must end in one.
    const QString path = BaseMod::MediaFolder + name;
    const QFileInfo info(path);
    // A missing name, a directory or a symbolic link is left alone and not listed.
    if (!info.isFile() || info.isSymLink())
        return false;
    // The file is renamed in place. If the rename fails, the name is not listed, so the package
    // never claims a file it lacks.
    if (!QFile::rename(path, path + PackageFormat::PackageSuffix()))
        return false;
    // This form matches the entry paths that listsEverything later compares against the package's
    // listing.
    packedMedia->append(QStringLiteral("J/") + name + PackageFormat::PackageSuffix());
    return true;
}

void packCardFiles(const QString& cardFiles, QStringList* packedMedia) {
    // Built-in media names are lower-cased, so a card naming "Beep.WAV" matches a built-in
    // "beep.wav" and is skipped. The set is rebuilt on every call.
    const QSet<QString> builtIn = [] {
        QSet<QString> names;
        for (const auto& file : FileHandlingMod::BuiltInMediaFiles())
            names.insert(file.name.toLower());
        return names;
    }();
    // Card_Files separates names with '|'. Empty pieces such as the one in "a||b" are dropped.
    for (const QString& name : cardFiles.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // A name that is not a plain file name is written as it stands, never followed.
        if (!platform::Paths::IsPlainFileName(name) || builtIn.contains(name.toLower()))
            continue;
        // A file named by an earlier card already carries the suffix, so isFile fails for it. That
        // is how a file shared by several cards is listed only once.
        if (!packMediaFile(name, packedMedia))
            continue;
        // A video's companion text files, base.txt and base_2.txt, are suffixed too when present.
        // Their results are ignored because either may be absent.
        if (MediaMod::MediaKindOf(name) == QLatin1String("video")) {
            const QString base = FileHandlingMod::BaseName(name);
            packMediaFile(base + QStringLiteral(".txt"), packedMedia);
            packMediaFile(base + QStringLiteral("_2.txt"), packedMedia);
        }
    }
}

} // namespace

namespace ImportExportCheckMediaMod {

// Removes any earlier exchange database and its companions, then creates a new one. Inside one
// transaction it writes the cards, then the statistics, then the single settings row. The inner
// lambda leaves through fail on any error, which rolls back. The database is closed before a
// failed file is deleted.
bool ExportCardSetDatabase(MediaCheckWindow& window, const QString& folder, qint32 cardSetId,
                           QStringList* packedMedia) {
    const QString exchangePath = folder + PackageFormat::ExchangeDatabaseName();
    // A journal that a killed build left would be rolled back into the new database.
    for (const char* companion : {"", "-journal", "-wal", "-shm"})
        QFile::remove(exchangePath + QLatin1String(companion));
    QFile::remove(folder + PackageFormat::PackedExchangeDatabaseName());
    window.processMessages();

    // Rows are read from the program's shared card database and written to the separate exchange
    // database.
    platform::Database& cards = NewDBFunctionsMod::CardDb();
    bool ok = false;
    {
        platform::Database exchange;
        if (!ExchangeDatabase::Create(exchange, exchangePath))
            return false;
        // fail returns false, so each step can end the lambda with "return fail();". It rolls back
        // only when a transaction was begun.
        const auto fail = [&] {
            if (exchange.inTransaction())
                exchange.rollbackTrans();
            return false;
        };
        ok = [&] {
            if (!exchange.beginTrans())
                return false;
            ExchangeDatabase::Writer writer(exchange);
            if (!writer.isValid())
                return fail();
            Pump pump(window);

            platform::Command count =
                cards.createCommand(QStringLiteral("SELECT count(*) FROM [Table1] WHERE CardSetID=?"));
            QVector<QVariant> values;
            if (!count.isValid() || !count.bindInt32(1, cardSetId) || !count.executeSelect(&values))
                return fail();
            // The count is used only for the progress percentage. A missing result reads as 0.
            const qint64 total = values.value(0).toLongLong();

            // Walked in ID order ("+" keeps the set's index out): through that index each page would read
            // and sort every card of the set again.
            platform::Command page = cards.createCommand(
                QStringLiteral("SELECT ID, Card_Front_Plain_Text, Card_Back, Last_Study_Date, Due_Date, Addition_Date, "
                               "xAttemptNumber, Stars, Card_Files, SuspendedCard, others FROM [Table1] "
                               "WHERE +CardSetID=? AND ID>? ORDER BY ID LIMIT ?"));
            if (!page.isValid())
                return fail();
            qint64 done = 0;
            // 11 is the number of columns in the SELECT above. v[0] is the ID that paging needs.
            if (!WalkSetRows(page, cardSetId, 11, window, pump, [&](const QVariant* v) {
                    ++done;
                    // For 250 of 1000 cards this shows 25. The product is computed in 64 bits, and
                    // an empty set shows 100.
                    window.setProgressValue(total > 0 ? int(done * 100 / total) : 100);
                    ExchangeDatabase::CardRow row;
                    row.front = textOf(v[1]);
                    row.back = textOf(v[2]);
                    row.lastStudyDate = textOf(v[3]);
                    row.dueDate = textOf(v[4]);
                    row.additionDate = textOf(v[5]);
                    row.attemptNumber = v[6].toInt();
                    row.stars = v[7].toInt();
                    row.cardFiles = textOf(v[8]);
                    row.suspended = v[9].toBool();
                    // "others" is passed on as the raw value, unconverted.
                    row.others = v[10];
                    // Media are suffixed while the rows are read, so they carry the suffix even
                    // when a later write fails.
                    if (!row.cardFiles.isEmpty())
                        packCardFiles(row.cardFiles, packedMedia);
                    return writer.addCard(row);
                }))
                return fail();

            // Reusing page replaces the card query, which is no longer needed.
            page = cards.createCommand(
                QStringLiteral("SELECT ID, StudyDate, NewCards, DueCards, others FROM "
                               "[StatisticsTable] WHERE +CardSetID=? AND ID>? ORDER BY ID LIMIT ?"));
            if (!page.isValid())
                return fail();
            // 5 matches the statistics SELECT. Statistics are walked the same way but move no
            // progress.
            if (!WalkSetRows(page, cardSetId, 5, window, pump, [&](const QVariant* v) {
                    ExchangeDatabase::StatisticsRow row;
                    row.studyDate = textOf(v[1]);
                    row.newCards = v[2];
                    row.dueCards = v[3];
                    row.others = v[4];
                    return writer.addStatistics(row);
                }))
                return fail();

            platform::Command settings = cards.createCommand(QStringLiteral(
                "SELECT Name, CardFrontFS, CardFrontFC, CardFrontBC, CardBackFS, CardBackFC, CardBackBC, CheckAnswes, "
                "AutoPlay1stMediaFile, NumberOfCardsToStudyTxt, NumberOfCardsToRevisionTxt, others FROM [CardSets] "
                "WHERE ID=?"));
            values.clear();
            // Fewer than 12 values means the set's row is missing, so the export fails instead of
            // writing empty settings.
            if (!settings.isValid() || !settings.bindInt32(1, cardSetId) || !settings.executeSelect(&values, 1) ||
                values.size() < 12)
                return fail();
            ExchangeDatabase::SettingsRow row;
            row.name = textOf(values[0]);
            row.cardFrontFS = values[1].toInt();
            row.cardFrontFC = textOf(values[2]);
            row.cardFrontBC = textOf(values[3]);
            row.cardBackFS = values[4].toInt();
            row.cardBackFC = textOf(values[5]);
            row.cardBackBC = textOf(values[6]);
            row.checkAnswes = values[7].toBool();
            row.autoPlay1stMediaFile = values[8].toBool();
            row.numberOfCardsToStudyTxt = values[9].toInt();
            row.numberOfCardsToRevisionTxt = values[10].toInt();
            row.others = values[11];
            if (!writer.writeSettings(row))
                return fail();
            window.setProgressValue(100);
            // If the commit fails, fail rolls back and the lambda still returns false.
            return exchange.commitTrans() || fail();
        }();
        // The exchange database is closed inside the block, before a failed file is removed below.
        exchange.close();
    }
    if (!ok)
        QFile::remove(exchangePath);
    return ok;
}

} // namespace ImportExportCheckMediaMod

namespace CardSetExport {

QString ExportListID;
QString ExportToPath;

namespace {

// A name beside the target that nothing else uses.
QString temporaryPackagePath(const QString& target) {
    const QFileInfo info(target);
    for (;;) {
        const QString candidate = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                  QStringLiteral(".part-") +
                                  QString::number(QRandomGenerator::global()->generate(), 16);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// Lists the package with the archive tool and the passphrase. Every packed name must appear, while
// extra entries are accepted. A failed listing counts as incomplete.
bool listsEverything(const QString& package, const QStringList& names) {
    const platform::ArchiveListing listing =
        platform::ListArchive(platform::ArchiveToolPath(), package, GraphicsModule::ArchivePassPhrase());
    if (!listing.ok)
        return false;
    QSet<QString> listed;
    for (const platform::ArchiveEntry& entry : listing.entries)
        listed.insert(entry.path);
    for (const QString& name : names) {
        if (!listed.contains(name))
            return false;
    }
    return true;
}

} // namespace

QString PackListPath() {
    return BaseMod::DataPath + QStringLiteral("packlist.txt");
}

QString PartFileSetting() {
    return platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("ExportPartFile"));
}

// Deletes the recorded file only when it looks like a name temporaryPackagePath makes: an absolute
// path, a leading dot, ".part-" in the name, and not a directory. The setting is cleared either
// way.
void RemoveLeftoverPartFile() {
    const QString recorded = PartFileSetting();
    if (recorded.isEmpty())
        return;
    // Only a name this run made: the setting is the user's file and could have been edited.
    const QFileInfo info(recorded);
    if (info.isAbsolute() && info.fileName().startsWith(QLatin1Char('.')) &&
        info.fileName().contains(QLatin1String(".part-")) && !info.isDir())
        QFile::remove(recorded);
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportPartFile"), QString());
}

Outcome Run(ImportExportCheckMediaMod::MediaCheckWindow& window, platform::ArchiveRun& run, const QString& targetPath,
            qint32 cardSetId) {
    const QString dataPath = BaseMod::DataPath;
    const QString packedDb = dataPath + PackageFormat::PackedExchangeDatabaseName();
    const QString listFile = PackListPath();
    // An absolute target makes the temporary file land in the target's folder whatever the working
    // directory is.
    const QString target = QFileInfo(targetPath).absoluteFilePath();
    const QString temporary = temporaryPackagePath(target);
    // Every exit gives the media their names back and leaves no working file.
    struct CleanUp {
        QString dataPath, packedDb, listFile, temporary;
        ~CleanUp() {
            QFile::remove(packedDb);
            QFile::remove(listFile);
            QFile::remove(temporary);
            PackageFormat::RemoveRunScript(dataPath);
            FileHandlingMod::RemoveExportExtension();
        }
    } cleanUp{dataPath, packedDb, listFile, temporary};
    // A killed run cannot clean up after itself: the next start removes the part file named here.
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportPartFile"), temporary);
    // Clears the recorded part-file name on every return, once nothing of the run is left to
    // clean.
    const auto forget = qScopeGuard(
        [] { platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportPartFile"), QString()); });

    QStringList names;
    const bool built = ImportExportCheckMediaMod::ExportCardSetDatabase(window, dataPath, cardSetId, &names);
    // Cancellation is checked before the build result, because a cancelled build also returns
    // false. This keeps Cancelled apart from Failed.
    if (window.cancelProcess())
        return Outcome::Cancelled;
    if (!built || !QFile::rename(dataPath + PackageFormat::ExchangeDatabaseName(), packedDb))
        return Outcome::Failed;
    // The database comes first in the list, followed by the media names in the order they were
    // suffixed.
    names.prepend(PackageFormat::PackedExchangeDatabaseName());
    QFile list(listFile);
    // One name per line, with a final newline. The write and flush are checked, so a full disk
    // fails here instead of giving the tool a cut-off list.
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        list.write((names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !list.flush())
        return Outcome::Failed;
    list.close();

    // The tool runs in the data folder, so the list's relative names resolve there.
    const bool started =
        run.start(platform::ArchiveToolPath(),
                  PackageFormat::PackArguments(temporary, GraphicsModule::ArchivePassPhrase(), listFile), dataPath);
    // The wait polls the window's cancel flag. A tool that never started counts as not ended.
    const bool ended = started && run.wait([&] { return window.cancelProcess(); });
    if (window.cancelProcess())
        return Outcome::Cancelled;
    // Only a package that passed all three checks reaches the rename. POSIX rename, unlike
    // QFile::rename, replaces an existing target.
    if (!ended || run.exitCode() != 0 || !listsEverything(temporary, names))
        return Outcome::Failed;
    // One rename: the target is the old package or the whole new one, never a part.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return Outcome::Failed;
    return Outcome::Exported;
}

} // namespace CardSetExport
