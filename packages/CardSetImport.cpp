/*
 * Imports a card set package. Run marks the ExportImport setting "Import" and lets
 * PackageExtraction unpack the package. As soon as the exchange database is out, and while the
 * media are still extracting, Run checks it with CheckExchangeDatabase and merges it into the card
 * database inside a transaction that stays open. After extraction it writes a manifest of the
 * arriving media names and a mark of the merge's last card. It then moves the media into the media
 * folder under suffixed names, commits, marks "ImportMerged" and strips the suffixes.
 * RepairInterruptedImport reads the same setting and manifest at the next start to either install
 * or delete the brought files.
 */
#include "packages/CardSetImport.h"

#include "packages/ExchangeDatabase.h"
#include "packages/ImportedMediaNames.h"
#include "packages/PackageExtraction.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/MediaFolder.h"
#include "store/MediaMarkup.h"
#include "store/StringModHtml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace ImportExportCheckMediaMod {

namespace {

// What a merge has done so far, for the import run around it.
struct MergeProgress {
    bool cardsDone = false; // every card is in: nothing cancels the merge any more
    qint64 lastCard = -1;   // the row the last card took; -1 without cards
};

} // namespace

// Row limits that CheckExchangeDatabase applies before any merge starts. A package over either
// limit is refused as a whole.
qint64 MaxImportCardRows = 1000000;
qint64 MaxImportStatisticsRows = 100000;

namespace {

// Rows per page when reading the exchange database. A shorter page ends a loop.
constexpr int kPageRows = 512;
// 16 MiB, which is 16777216 bytes. Any single value longer than this makes checkTable reject its
// table.
constexpr qint64 kMaxValueBytes = 16 * 1024 * 1024;

// An expected column: its exact name, and whether its values must be SQLite integers or text (NULL
// is always allowed).
struct Column {
    const char* name;
    bool integer; // else text
};

const Column kSettingsColumns[] = {{"ID", true},
                                   {"Name", false},
                                   {"CardFrontFS", true},
                                   {"CardFrontFC", false},
                                   {"CardFrontBC", false},
                                   {"CardBackFS", true},
                                   {"CardBackFC", false},
                                   {"CardBackBC", false},
                                   {"CheckAnswes", true},
                                   {"AutoPlay1stMediaFile", true},
                                   {"NumberOfCardsToStudyTxt", true},
                                   {"NumberOfCardsToRevisionTxt", true},
                                   {"others", false}};
const Column kStatisticsColumns[] = {
    {"ID", true}, {"StudyDate", false}, {"NewCards", true}, {"DueCards", true}, {"others", false}};
// The 11 fixed card columns. Table1 may carry further columns after these, which must hold text.
const Column kCardColumns[] = {
    {"ID", true},          {"Card_Front_Plain_Text", false}, {"Card_Back", false},     {"Last_Study_Date", false},
    {"Due_Date", false},   {"Addition_Date", false},         {"xAttemptNumber", true}, {"Stars", true},
    {"Card_Files", false}, {"SuspendedCard", true},          {"others", false}};

// Returns all result values flattened row by row, or an empty vector when the query cannot be
// prepared or run. Callers treat empty as failure.
QVector<QVariant> select(platform::Database& db, const QString& sql) {
    QVector<QVariant> values;
    platform::Command command = db.createCommand(sql);
    if (!command.isValid() || !command.executeSelect(&values))
        return {};
    return values;
}

// The table's columns must begin with the expected ones, in order, and hold only values of their
// kind; extra columns (Table1's language columns) must hold text.
QString checkTable(platform::Database& db, const QString& table, const Column* columns, int count, bool extrasAllowed) {
    platform::Recordset info = db.openRecordset(QStringLiteral("PRAGMA table_info([%1])").arg(table));
    QStringList names;
    for (; info.isValid() && !info.eof(); info.moveNext())
        names << info.value(QStringLiteral("name")).toString();
    // Too few columns always fails. More than expected fails unless extra columns are allowed.
    if (names.size() < count || (!extrasAllowed && names.size() != count))
        return QStringLiteral("%1 has other columns.").arg(table);
    QStringList conditions;
    for (int i = 0; i < names.size(); ++i) {
        if (i < count && names[i] != QLatin1String(columns[i].name))
            return QStringLiteral("%1 has other columns.").arg(table);
        // Columns past the expected list count as text.
        const bool integer = i < count && columns[i].integer;
        const QString column = QStringLiteral("[%1]").arg(QString(names[i]).replace(']', "]]"));
        conditions << QStringLiteral("typeof(%1) NOT IN ('null', '%2')").arg(column, integer ? "integer" : "text")
                   << QStringLiteral("length(CAST(%1 AS BLOB)) > %2").arg(column).arg(kMaxValueBytes);
    }
    const QVector<QVariant> bad = select(
        db, QStringLiteral("SELECT count(*) FROM [%1] WHERE %2").arg(table, conditions.join(QStringLiteral(" OR "))));
    // An empty result, meaning the query failed, is refused just like a count above zero.
    if (bad.isEmpty() || bad[0].toLongLong() != 0)
        return QStringLiteral("%1 holds values of the wrong kind or size.").arg(table);
    return QString();
}

// Gives -1 when the count cannot be read, which callers refuse.
qint64 rowCount(platform::Database& db, const QString& table) {
    const QVector<QVariant> n = select(db, QStringLiteral("SELECT count(*) FROM [%1]").arg(table));
    return n.isEmpty() ? -1 : n[0].toLongLong();
}

QString text(const QVariant& value, const QString& ifNull = QString()) {
    return value.isNull() ? ifNull : value.toString();
}

// The value is read as 64 bits and then narrowed to 32, so an out-of-range number wraps instead of
// saturating.
qint32 integer(const QVariant& value, qint32 ifNull) {
    return value.isNull() ? ifNull : qint32(value.toLongLong());
}

// Only plain file names travel; anything else is dropped from the list.
QString plainCardFiles(const QString& cardFiles) {
    QStringList kept;
    for (const QString& name : cardFiles.split(QLatin1Char('|'))) {
        if (name.isEmpty() || platform::Paths::IsPlainFileName(name))
            kept << name;
    }
    return kept.join(QLatin1Char('|'));
}

} // namespace

// Builds the paragraph that mergeInto puts in front of a card's back. It gives nothing for an
// English learner or an empty language column.
QString GetUserLangParagraph(const QString& languageColumnText) {
    if (GraphicsModule::UserLang == QLatin1String("English") || languageColumnText.isEmpty())
        return QString();
    return QStringLiteral("<P>") + languageColumnText + QStringLiteral("</P><br>");
}

// Returns an empty string when the package's database is acceptable, else the reason. The checks
// run in order: it opens, passes quick_check, holds exactly the expected four tables, its columns
// and values fit, and its row counts are in bounds.
QString CheckExchangeDatabase(const QString& path) {
    platform::Database db;
    if (!ExchangeDatabase::Open(db, path))
        return QStringLiteral("The exchange database cannot be opened: ") + db.lastError();
    // Makes the connection read-only, so no check can write to the package's database.
    db.execute(QStringLiteral("PRAGMA query_only=1"));
    const QVector<QVariant> quick = select(db, QStringLiteral("PRAGMA quick_check"));
    // A healthy database gives exactly one row reading "ok"; anything else lists problems.
    if (quick.size() != 1 || quick[0].toString() != QLatin1String("ok"))
        return QStringLiteral("The exchange database is damaged.");
    // Rows come as type and name pairs. The default binary ordering puts upper-case names before
    // "sqlite_sequence", so the list below is in that order. Any index, view or trigger makes the
    // comparison fail.
    const QVector<QVariant> schema = select(db, QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY name"));
    QStringList objects;
    for (int i = 0; i + 1 < schema.size(); i += 2)
        objects << schema[i].toString() + QLatin1Char(' ') + schema[i + 1].toString();
    if (objects != QStringList({"table SettingsT", "table StatisticsTable", "table Table1", "table sqlite_sequence"}))
        return QStringLiteral("The exchange database holds other objects: ") + objects.join(QStringLiteral(", "));
    // 13, 5 and 11 are the entry counts of the three column lists. Only Table1 may carry extra
    // columns.
    QString problem = checkTable(db, QStringLiteral("SettingsT"), kSettingsColumns, 13, false);
    if (problem.isEmpty())
        problem = checkTable(db, QStringLiteral("StatisticsTable"), kStatisticsColumns, 5, false);
    if (problem.isEmpty())
        problem = checkTable(db, QStringLiteral("Table1"), kCardColumns, 11, true);
    if (!problem.isEmpty())
        return problem;
    const qint64 cards = rowCount(db, QStringLiteral("Table1"));
    const qint64 statistics = rowCount(db, QStringLiteral("StatisticsTable"));
    if (cards < 0 || cards > MaxImportCardRows || statistics < 0 || statistics > MaxImportStatisticsRows)
        return QStringLiteral("The exchange database holds too many rows.");
    // At least one settings row is required, because mergeInto reads the row with the lowest ID.
    if (rowCount(db, QStringLiteral("SettingsT")) < 1)
        return QStringLiteral("The exchange database holds no settings.");
    return QString();
}

namespace {

// The merge inside the caller's open transaction on the card database; progress (when given) tells
// the caller once every card is in, after which nothing cancels the merge, and which row the last
// card took. The package's media files named in newNames arrive under their new names, and the cards
// refer to those.
ImportedCardSet mergeInto(MediaCheckWindow& window, const QString& path, MergeProgress* progress,
                          const QHash<QString, QString>& newNames) {
    const ImportedCardSet failed;
    platform::Database exchange;
    if (!ExchangeDatabase::Open(exchange, path))
        return failed;
    platform::Database& cards = NewDBFunctionsMod::CardDb();

    QVector<QVariant> settings =
        select(exchange, QStringLiteral("SELECT Name, CardFrontFS, CardFrontFC, CardFrontBC, CardBackFS, CardBackFC, "
                                        "CardBackBC, CheckAnswes, AutoPlay1stMediaFile, NumberOfCardsToStudyTxt, "
                                        "NumberOfCardsToRevisionTxt, others FROM [SettingsT] ORDER BY ID LIMIT 1"));
    if (settings.size() < 12)
        return failed;
    ImportedCardSet result;
    result.Name = text(settings[0]);

    // An existing set with this name is reused only when its Link is non-empty, that is, a
    // downloadable set. Otherwise a new set with the same name is created.
    platform::Command find =
        cards.createCommand(QStringLiteral("SELECT ID, Link FROM [CardSets] WHERE Name=? ORDER BY ID LIMIT 1"));
    QVector<QVariant> found;
    if (!find.isValid() || !find.bindText(1, result.Name) || !find.executeSelect(&found))
        return failed;
    if (found.size() >= 2 && !text(found[1]).isEmpty()) {
        result.ID = qint32(found[0].toLongLong());
        result.MatchedDownloadableSet = true;
    } else {
        platform::Command create = cards.createCommand(QStringLiteral("INSERT INTO [CardSets] (Name) VALUES (?)"));
        if (!create.isValid() || !create.bindText(1, result.Name) || !create.execute())
            return failed;
        // The new set's Rank is set equal to its own new ID.
        result.ID = qint32(cards.lastInsertId());
        if (!cards.execute(QStringLiteral("UPDATE [CardSets] SET Rank=%1 WHERE ID=%1").arg(result.ID)))
            return failed;
    }

    // The learner's language column, when the package has one.
    QString languageColumn;
    // Only columns after the 11 fixed ones qualify, and only on an exact match with the learner's
    // language name.
    if (GraphicsModule::UserLang != QLatin1String("English") && !GraphicsModule::UserLang.isEmpty()) {
        platform::Recordset info = exchange.openRecordset(QStringLiteral("PRAGMA table_info([Table1])"));
        for (int i = 0; info.isValid() && !info.eof(); info.moveNext(), ++i) {
            if (i >= 11 && info.value(QStringLiteral("name")).toString() == GraphicsModule::UserLang)
                languageColumn = GraphicsModule::UserLang;
        }
    }
    const qint64 total = rowCount(exchange, QStringLiteral("Table1"));
    // With no language column the 12th value is a literal NULL, so every row still yields 12
    // values.
    platform::Command cardPage = exchange.createCommand(
        QStringLiteral("SELECT ID, Card_Front_Plain_Text, Card_Back, Last_Study_Date, Due_Date, Addition_Date, "
                       "xAttemptNumber, Stars, Card_Files, SuspendedCard, others, %1 FROM [Table1] WHERE ID>? "
                       "ORDER BY ID LIMIT ?")
            .arg(languageColumn.isEmpty() ? QStringLiteral("NULL")
                                          : QStringLiteral("[%1]").arg(QString(languageColumn).replace(']', "]]"))));
    // OR FAIL: a row's constraints are checked before anything is written, and a failure drops the
    // whole import; with the default ABORT the library would keep an encrypted copy of every page a
    // card's insert and the triggers of the set counts change.
    platform::Command insertCard =
        cards.createCommand(QStringLiteral("Insert Or Fail Into Table1 Values(?,?,?,?,?,?,?,?,?,?,?,?)"));
    if (total < 0 || !cardPage.isValid() || !insertCard.isValid())
        return failed;
    QElapsedTimer pump;
    pump.start();
    qint64 lastId = -1;
    qint64 done = 0;
    for (;;) {
        QVector<QVariant> v;
        // The bindings follow the placeholders: ID>? first, then LIMIT ?.
        if (!cardPage.bindInt64(1, lastId) || !cardPage.bindInt32(2, kPageRows) || !cardPage.executeSelect(&v))
            return failed;
        const int rows = v.size() / 12;
        for (int r = 0; r < rows; ++r) {
            if (window.cancelProcess())
                return failed;
            const QVariant* c = v.constData() + r * 12;
            lastId = c[0].toLongLong();
            ++done;
            window.setProgressValue(total > 0 ? int(done * 100 / total) : 100);
            // Someone else's markup: only what the program's own filter lets through is kept.
            const QString back = FileHandlingMod::RenameMediaReferences(
                GetUserLangParagraph(StringMod::RemoveForeignContent(text(c[11]))) +
                    StringMod::RemoveForeignContent(text(c[2])),
                newNames);
            // clearBindings leaves placeholder 1 NULL, so the package's own ID is never copied.
            // The NULL fallbacks are: front "", the three dates "0", attempts 1, stars 0. NULL
            // Card_Files, SuspendedCard and others stay unbound and so stay NULL.
            const bool bound =
                insertCard.clearBindings() && insertCard.bindInt32(2, result.ID) &&
                insertCard.bindText(3, text(c[1], QStringLiteral(""))) && insertCard.bindText(4, back) &&
                insertCard.bindText(5, text(c[3], QStringLiteral("0"))) &&
                insertCard.bindText(6, text(c[4], QStringLiteral("0"))) &&
                insertCard.bindText(7, text(c[5], QStringLiteral("0"))) && insertCard.bindInt32(8, integer(c[6], 1)) &&
                insertCard.bindInt32(9, integer(c[7], 0)) &&
                (c[8].isNull() ||
                 insertCard.bindText(10, ImportedMediaNames::RenamedList(plainCardFiles(c[8].toString()), newNames))) &&
                (c[9].isNull() || insertCard.bindBool(11, c[9].toLongLong() != 0)) &&
                (c[10].isNull() || insertCard.bindText(12, c[10].toString()));
            if (!bound || !insertCard.execute())
                return failed;
            // Events run at most every 16 ms, as in the export.
            if (pump.elapsed() >= 16) {
                window.processMessages();
                pump.restart();
            }
        }
        if (rows < kPageRows)
            break;
    }
    // lastInsertId now gives the last card's row, which later becomes the manifest's mark. With no
    // cards it stays -1. Once cardsDone is set, Run's cancel callback stops cancelling.
    if (progress) {
        progress->lastCard = done > 0 ? cards.lastInsertId() : -1;
        progress->cardsDone = true;
    }

    platform::Command statisticsPage = exchange.createCommand(QStringLiteral(
        "SELECT ID, StudyDate, NewCards, DueCards, others FROM [StatisticsTable] WHERE ID>? ORDER BY ID LIMIT ?"));
    platform::Command insertStatistics =
        cards.createCommand(QStringLiteral("Insert Into [StatisticsTable] Values(?,?,?,?,?,?)"));
    if (!statisticsPage.isValid() || !insertStatistics.isValid())
        return failed;
    // Statistics start again from the lowest ID. This loop never checks for cancellation.
    lastId = -1;
    for (;;) {
        QVector<QVariant> v;
        if (!statisticsPage.bindInt64(1, lastId) || !statisticsPage.bindInt32(2, kPageRows) ||
            !statisticsPage.executeSelect(&v))
            return failed;
        const int rows = v.size() / 5;
        for (int r = 0; r < rows; ++r) {
            const QVariant* s = v.constData() + r * 5;
            lastId = s[0].toLongLong();
            // Placeholder 1 stays NULL again. A NULL date becomes "" and NULL counts become 0.
            const bool bound = insertStatistics.clearBindings() && insertStatistics.bindInt32(2, result.ID) &&
                               insertStatistics.bindText(3, text(s[1], QStringLiteral(""))) &&
                               insertStatistics.bindInt32(4, integer(s[2], 0)) &&
                               insertStatistics.bindInt32(5, integer(s[3], 0)) &&
                               (s[4].isNull() || insertStatistics.bindText(6, s[4].toString()));
            if (!bound || !insertStatistics.execute())
                return failed;
            if (pump.elapsed() >= 16) {
                window.processMessages();
                pump.restart();
            }
        }
        if (rows < kPageRows)
            break;
    }

    // Each setting falls back to a fixed value when the package's value is NULL.
    NewDBFunctionsMod::CardSetSettingsChanges changes;
    changes.Name = result.Name;
    changes.CardFrontFS = integer(settings[1], 18);
    changes.CardFrontFC = integer(settings[2], 0);
    changes.CardFrontBC = integer(settings[3], 16777215);
    changes.CardBackFS = integer(settings[4], 14);
    changes.CardBackFC = integer(settings[5], 0);
    changes.CardBackBC = integer(settings[6], 16250871);
    changes.CheckAnswes = integer(settings[7], 1) != 0;
    changes.AutoPlay1stMediaFile = integer(settings[8], 1) != 0;
    changes.NumberOfCardsToStudyTxt = integer(settings[9], 5);
    changes.NumberOfCardsToRevisionTxt = integer(settings[10], 10);
    changes.others = text(settings[11], QStringLiteral(""));
    NewDBFunctionsMod::UpdateCardSetSettings(result.ID, changes);
    window.setProgressValue(100);
    return result;
}

} // namespace

// Merges without the package's media: no progress record and no renames, inside its own
// transaction. It returns the default, failed set when the transaction cannot begin, the merge
// fails or the commit fails.
ImportedCardSet ImportCardSetDatabase(MediaCheckWindow& window, const QString& path) {
    platform::Transaction trans(NewDBFunctionsMod::CardDb());
    if (!trans.isActive())
        return {};
    const ImportedCardSet result = mergeInto(window, path, nullptr, {});
    if (result.ID == -1 || !trans.commit())
        return {};
    return result;
}

} // namespace ImportExportCheckMediaMod

namespace CardSetImport {

namespace {

// The window while the tool extracts the media: the bar shows the tool's progress, not the merge's.
class BarLeftToTheTool : public ImportExportCheckMediaMod::MediaCheckWindow {
public:
    // Forwards everything to the real window except progress, which stays with the extraction.
    explicit BarLeftToTheTool(MediaCheckWindow& window) : m_window(window) {}
    void setStatusText(int index, const QString& text) override { m_window.setStatusText(index, text); }
    void setStatusVisible(int index, bool visible) override { m_window.setStatusVisible(index, visible); }
    void setProgressValue(int) override {}
    bool cancelProcess() const override { return m_window.cancelProcess(); }
    void processMessages() override { m_window.processMessages(); }

private:
    MediaCheckWindow& m_window;
};

void SetExportImport(const QString& value) {
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"), value);
}

// The plain names of the media entries ("J/<name>.Quillet") among a package's entries.
QStringList plainMediaNames(const QStringList& entries) {
    QStringList names;
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1String("J/")) && entry.endsWith(PackageFormat::PackageSuffix()))
            names << entry.mid(2).chopped(PackageFormat::PackageSuffix().size());
    }
    return names;
}

// A rename that never replaces a file at the target.
bool MoveWithoutReplacing(const QString& from, const QString& to) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                       RENAME_NOREPLACE) == 0;
}

// The card row by which a repair tells whether the merge committed: the merge's last card, in its set.
// The settings file and the card database cannot change together, so a kill between the commit and
// "ImportMerged" leaves "Import" over cards that name the brought files.
struct MergeMark {
    // -1 in either field means no mark. A repair then treats the merge as not committed.
    qint32 set = -1;
    qint64 lastCard = -1;
};

// The mark line reads "merge <set> <lastCard>", for example "merge 42 1750".
const QLatin1String kMergeLine("merge ");

// Written and flushed to the disk before the first file moves, so that a kill at any later moment
// finds it.
bool WriteManifest(const QStringList& names, const MergeMark& mark) {
    const QString path = ManifestPath();
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringList lines = names;
    if (mark.set != -1 && mark.lastCard != -1)
        lines.prepend(kMergeLine + QString::number(mark.set) + QLatin1Char(' ') + QString::number(mark.lastCard));
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    return written && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// The suffixed media names the manifest lists (only plain names ending in the suffix), and its
// merge's mark when it has one.
QStringList ReadManifest(bool* exists, MergeMark* mark = nullptr) {
    QFile file(ManifestPath());
    *exists = file.open(QIODevice::ReadOnly);
    QStringList names;
    if (!*exists)
        return names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (platform::Paths::IsPlainFileName(line) && line.endsWith(PackageFormat::PackageSuffix())) {
            names << line;
        } else if (mark && line.startsWith(kMergeLine)) {
            const QStringList numbers = line.mid(kMergeLine.size()).split(QLatin1Char(' '));
            bool setRead = false;
            bool cardRead = false;
            if (numbers.size() == 2) {
                mark->set = numbers[0].toInt(&setRead);
                mark->lastCard = numbers[1].toLongLong(&cardRead);
            }
            if (!setRead || !cardRead)
                *mark = {};
        }
    }
    return names;
}

// Whether the card database holds the merge the manifest marks. When the database cannot be asked,
// the files are kept: a file too many costs room, a file too few loses a card's media.
bool MarkedMergeCommitted() {
    bool exists = false;
    MergeMark mark;
    ReadManifest(&exists, &mark);
    if (mark.set == -1 || mark.lastCard == -1)
        return false;
    const QString path = NewDBFunctionsMod::CardDatabasePath();
    if (!QFileInfo::exists(path))
        return false;
    platform::Database db;
    if (!db.openDatabase(path, GraphicsModule::CardDatabasePassPhrase()))
        return true;
    platform::Command find =
        db.createCommand(QStringLiteral("SELECT count(*) FROM [Table1] WHERE rowid=? AND CardSetID=?"));
    QVector<QVariant> found;
    if (!find.isValid() || !find.bindInt64(1, mark.lastCard) || !find.bindInt32(2, mark.set) ||
        !find.executeSelect(&found) || found.isEmpty())
        return true;
    // Both the row and its set must match, so a row reused by another set does not count.
    return found[0].toLongLong() > 0;
}

// With a manifest, only the listed suffixed files are removed from the media folder. Without one,
// DeletePackedFiles is called. The exchange database, its packed form and the manifest go in both
// cases.
void DeleteBroughtFiles() {
    bool exists = false;
    const QStringList names = ReadManifest(&exists);
    if (exists) {
        for (const QString& name : names)
            QFile::remove(BaseMod::MediaFolder + name);
    } else {
        FileHandlingMod::DeletePackedFiles();
    }
    QFile::remove(BaseMod::DataPath + PackageFormat::ExchangeDatabaseName());
    QFile::remove(BaseMod::DataPath + PackageFormat::PackedExchangeDatabaseName());
    QFile::remove(ManifestPath());
    QFile::remove(ManifestPath() + QStringLiteral(".new")); // a manifest being written: no file had moved
}

// Gives the imported files their normal names; a file of the learner's is never replaced (the names
// were chosen free).
void InstallBroughtFiles() {
    bool exists = false;
    const QStringList names = ReadManifest(&exists);
    if (exists) {
        for (const QString& name : names) {
            const QString from = BaseMod::MediaFolder + name;
            const QString to = from.chopped(PackageFormat::PackageSuffix().size());
            if (QFileInfo::exists(from))
                MoveWithoutReplacing(from, to);
        }
    } else {
        FileHandlingMod::RemoveExportExtension();
    }
    QFile::remove(BaseMod::DataPath + PackageFormat::ExchangeDatabaseName());
    QFile::remove(ManifestPath());
    QFile::remove(ManifestPath() + QStringLiteral(".new")); // a manifest being written: no file had moved
}

} // namespace

QString ManifestPath() {
    return BaseMod::DataPath + QStringLiteral("Import.manifest");
}

// The order of steps is what lets RepairInterruptedImport decide after a kill: the setting first,
// the merge kept open, the manifest, the moves, then the commit and "ImportMerged". Each failure
// path rolls back by dropping the transaction, deletes the brought files and clears the setting.
Result Run(ImportExportCheckMediaMod::MediaCheckWindow& window, platform::ArchiveRun& run, const QString& packagePath) {
    Result result;
    window.setStatusText(1, QStringLiteral("Preparing..."));
    // Set before anything touches the disk, so a kill from here on is repaired at the next start.
    SetExportImport(QStringLiteral("Import"));
    const QString dataPath = BaseMod::DataPath;
    const auto removeScript = qScopeGuard([&] { PackageFormat::RemoveRunScript(dataPath); });
    const QString exchangeDatabase = dataPath + PackageFormat::ExchangeDatabaseName();
    // Clears what an earlier run may have left, so extraction writes fresh files.
    ExchangeDatabase::Remove(exchangeDatabase);
    QFile::remove(dataPath + PackageFormat::PackedExchangeDatabaseName());

    // The exchange database is checked and merged while the tool extracts the media; the merge
    // commits only once the media lie in the media folder under the manifest's names.
    std::unique_ptr<platform::Transaction> merge;
    ImportExportCheckMediaMod::MergeProgress progress;
    BarLeftToTheTool mergeWindow(window);
    PackageExtraction::ExchangeDatabaseUse use;
    use.target = exchangeDatabase;
    QStringList listed;
    use.listedEntries = &listed;
    // A package file whose name is taken in the media folder comes in under a new one.
    QHash<QString, QString> newNames;
    // Called by ExtractPackage once the exchange database is out. The transaction outlives this
    // lambda in merge and is committed only after the files are moved.
    use.use = [&](const QString& path, QString* reason) {
        *reason = ImportExportCheckMediaMod::CheckExchangeDatabase(path);
        if (!reason->isEmpty() || window.cancelProcess())
            return false;
        // New names are planned from the full listing before the merge, so the cards refer to the
        // names the files will arrive under.
        newNames = ImportedMediaNames::Plan(plainMediaNames(listed));
        merge = std::make_unique<platform::Transaction>(NewDBFunctionsMod::CardDb());
        if (merge->isActive())
            result.set = ImportExportCheckMediaMod::mergeInto(mergeWindow, path, &progress, newNames);
        if (result.set.ID != -1)
            return true;
        merge.reset();
        *reason = QStringLiteral("The exchange database could not be merged.");
        return false;
    };
    window.setStatusText(1, QStringLiteral("Extracting..."));
    PackageExtraction::StagedPackage staged = PackageExtraction::ExtractPackage(
        run, packagePath, dataPath, [&] { return !progress.cardsDone && window.cancelProcess(); }, -1, use);
    // Resetting the transaction before removing the database discards the merge.
    if (staged.outcome != PackageExtraction::StagedPackage::Staged) {
        merge.reset();
        result.set = {};
        result.outcome =
            staged.outcome == PackageExtraction::StagedPackage::Cancelled ? Outcome::Cancelled : Outcome::CannotImport;
        result.reason = staged.reason;
        ExchangeDatabase::Remove(exchangeDatabase);
        SetExportImport(QString());
        return result;
    }
    // The staging folder is discarded on every return from here on.
    struct Discard {
        PackageExtraction::StagedPackage& staged;
        ~Discard() { PackageExtraction::Discard(staged); }
    } discard{staged};
    window.setStatusText(1, QStringLiteral("Finishing..."));

    const QStringList media = plainMediaNames(staged.acceptedEntries);
    QStringList arriving; // the names in the media folder, suffixed, in the order of media
    // A file without a planned new name keeps its own name. The order matches media, so index i
    // pairs the two lists.
    for (const QString& name : media)
        arriving << newNames.value(name, name) + PackageFormat::PackageSuffix();
    if (!WriteManifest(arriving, {result.set.ID, progress.lastCard})) {
        merge.reset();
        result.set = {};
        result.reason = QStringLiteral("The manifest cannot be written.");
        DeleteBroughtFiles();
        SetExportImport(QString());
        return result;
    }
    bool moved = true;
    // The loop stops at the first failed move. Files moved before it are listed in the manifest
    // and removed by DeleteBroughtFiles.
    for (qsizetype i = 0; moved && i < media.size(); ++i) {
        const QString from = staged.stagingFolder + QStringLiteral("J/") + media.at(i) + PackageFormat::PackageSuffix();
        moved = MoveWithoutReplacing(from, BaseMod::MediaFolder + arriving.at(i));
    }
    if (!moved) {
        merge.reset();
        result.set = {};
        result.reason = QStringLiteral("The package's files cannot be moved into place.");
        DeleteBroughtFiles();
        SetExportImport(QString());
        return result;
    }
    window.processMessages();
    // A missing transaction means the merge never ran, so the import fails like a failed commit.
    if (!merge || !merge->commit()) {
        result.set = {};
        result.outcome = Outcome::CannotImport;
        result.reason = QStringLiteral("The exchange database could not be merged.");
        DeleteBroughtFiles();
        SetExportImport(QString());
        return result;
    }
    // Merged: from here on a repair keeps the files, which the new cards name.
    window.setProgressValue(100);
    SetExportImport(QStringLiteral("ImportMerged"));
    InstallBroughtFiles();
    result.outcome = Outcome::Imported;
    result.reason.clear();
    SetExportImport(QString());
    return result;
}

// Returns true when an interrupted import was found and repaired. With "Import" the manifest's
// mark decides between installing and deleting. With "ImportMerged" the merge is known to be
// committed, so the files are always installed.
bool RepairInterruptedImport(const QString& exportImport) {
    if (exportImport == QLatin1String("Import")) {
        if (MarkedMergeCommitted())
            InstallBroughtFiles();
        else
            DeleteBroughtFiles();
        return true;
    }
    if (exportImport == QLatin1String("ImportMerged")) {
        InstallBroughtFiles();
        // Also strips the suffix from files that no manifest listed.
        FileHandlingMod::RemoveExportExtension();
        return true;
    }
    return false;
}

} // namespace CardSetImport
