#include "platform/Database.h"

#include "platform/DatabaseDetail.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace detail {

QString errorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database is open");
}

QString failureText(Connection& conn) {
    if (conn.db) {
        // A write the file system refused for want of room may also come as an I/O error.
        const int code = sqlite3_extended_errcode(conn.db) & 0xFF;
        const int error = sqlite3_system_errno(conn.db);
        if (code == SQLITE_FULL || (code == SQLITE_IOERR && (error == ENOSPC || error == EDQUOT)))
            conn.diskFull = true;
    }
    return errorText(conn.db);
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB: {
        const int size = sqlite3_column_bytes(stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)), size));
    }
    default:
        return QVariant();
    }
}

int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

bool holdsNul(const QString& sql) {
    return sql.contains(QChar(0));
}

QString nulRefused() {
    return QStringLiteral("the SQL text holds a NUL character");
}

QString quoteIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

} // namespace detail

namespace {

// The key derivation of files we create (see attach).
const char* const kCheapKdf = "PRAGMA kdf_iter = 64";

// Runs one statement text without results (pragmas, BEGIN, COMMIT).
int simpleExec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Why the file, or the journal beside it, cannot be written, in words; empty when nothing in the
// file system stands in the way.
QString whyNotWritable(const QString& file) {
    const QByteArray native = QFile::encodeName(file);
    if (::access(native.constData(), W_OK) != 0) {
        switch (errno) {
        case EROFS:
            return QStringLiteral("the disk or file system that holds it is read-only");
        case EPERM:
            return QStringLiteral("the file is marked as unchangeable (immutable)");
        default:
            return QStringLiteral("the file is read-only for this user");
        }
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (::access(folder.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return QStringLiteral("the disk or file system that holds it is read-only");
        return QStringLiteral("its folder is read-only for this user, so no journal can be written beside it");
    }
    return QString();
}

// True when a write can be made: page 1 is changed inside a transaction that is rolled back, which
// opens the journal as every later write would. SQLite falls back to reading only when the file
// cannot be opened for writing, and a read-only folder shows only when the journal is made. A
// lock held by another program leaves the question to the file system, without waiting.
bool writeProbe(sqlite3* db, const QString& file, QString* why) {
    if (sqlite3_db_readonly(db, "main") == 1) {
        *why = whyNotWritable(file);
        if (why->isEmpty())
            *why = QStringLiteral("the file could only be opened for reading");
        return false;
    }
    int version = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    const QByteArray same = "PRAGMA user_version = " + QByteArray::number(version);
    sqlite3_busy_timeout(db, 0);
    int rc = simpleExec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        rc = simpleExec(db, same.constData());
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (!sqlite3_get_autocommit(db))
        simpleExec(db, "ROLLBACK");
    sqlite3_busy_timeout(db, Database::kBusyTimeoutMs);
    const bool locked = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    if (rc != SQLITE_OK) {
        *why = whyNotWritable(file);
        if (why->isEmpty() && !locked)
            *why = message;
    }
    return why->isEmpty();
}

} // namespace

Database::Database() : m_conn(std::make_shared<detail::Connection>()) {}

Database::~Database() {
    close();
}

bool Database::fail(DatabaseError kind, const QString& message) {
    m_lastErrorKind = kind;
    m_lastError = message;
    return false;
}

bool Database::failFromSqlite(DatabaseError kind) {
    return fail(kind, detail::failureText(*m_conn));
}

void Database::succeed() {
    m_lastErrorKind = DatabaseError::None;
    m_lastError.clear();
}

bool Database::diskWasFull() const {
    return m_conn->diskFull;
}

bool Database::isOpen() const {
    return m_conn->db != nullptr;
}

QString Database::fileName() const {
    return isOpen() ? m_fileName : QString();
}

void Database::close() {
    if (!m_conn->db)
        return;
    if (!sqlite3_get_autocommit(m_conn->db))
        simpleExec(m_conn->db, "ROLLBACK");
    // Fails harmlessly while another connection holds the file; it then stays in log mode.
    if (m_writeAheadLog)
        simpleExec(m_conn->db, "PRAGMA journal_mode = DELETE");
    m_writeAheadLog = false;
    // close_v2 waits for statements still held by commands; they see db == nullptr from now on.
    sqlite3_close_v2(m_conn->db);
    m_conn->db = nullptr;
    m_conn = std::make_shared<detail::Connection>();
    m_fileName.clear();
    m_transactionFlag = true;
}

bool Database::attach(const QString& file, const QString& key, bool create) {
    close();
    sqlite3* db = nullptr;
    auto giveUp = [&](DatabaseError kind, const QString& message) {
        if (db)
            sqlite3_close_v2(db);
        if (create)
            QFile::remove(file);
        return fail(kind, message);
    };
    // Opens and keys the file and reads from it: a wrong key, or a file that is no database, fails
    // at that read. Files we create take a cheap key derivation: the pass phrases are constants of
    // the program, so the library's slow default protects nothing and only slows every start.
    auto openKeyed = [&](bool cheapDerivation) {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        int result = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
        if (result != SQLITE_OK)
            return result;
        sqlite3_extended_result_codes(db, 1);
        // Another program's lock is waited for instead of failing the statement at once.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (!key.isEmpty()) {
            const QByteArray keyBytes = key.toUtf8();
            if ((result = sqlite3_key(db, keyBytes.constData(), int(keyBytes.size()))) != SQLITE_OK)
                return result;
            // Before the first read: 4 KiB cipher pages (the 1 KiB default is larger and slower).
            if ((result = simpleExec(db, "PRAGMA cipher_page_size = 4096")) != SQLITE_OK)
                return result;
            if (cheapDerivation && (result = simpleExec(db, kCheapKdf)) != SQLITE_OK)
                return result;
        }
        // Every page that leaves the cache is decrypted again when read. 32 MiB hold what a store of
        // 100,000 cards reads; a larger file may keep up to half its size (at most 256 MiB), so the
        // index pages of a large card set stay in memory. The cache grows only with pages read.
        const qint64 halfFile = QFileInfo(file).size() / 2 / 1024;
        const QByteArray cache =
            "PRAGMA cache_size = -" + QByteArray::number(qBound(qint64(32768), halfFile, qint64(262144)));
        simpleExec(db, cache.constData());
        return simpleExec(db, "SELECT count(*) FROM sqlite_master");
    };
    int rc = openKeyed(!key.isEmpty());
    // A file written before the cheap derivation (or by another program) opens with the default.
    if (!create && !key.isEmpty() && (rc & 0xFF) == SQLITE_NOTADB)
        rc = openKeyed(false);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        const int primary = rc & 0xFF;
        if (create)
            return giveUp(DatabaseError::CannotCreate, message);
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return giveUp(DatabaseError::Busy, QStringLiteral("another program keeps the file locked: ") + message);
        // A file left in write-ahead mode needs its index file beside it even for reading.
        if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM) {
            const QString why = whyNotWritable(file);
            if (!why.isEmpty())
                return giveUp(DatabaseError::ReadOnly, why);
        }
        return giveUp(DatabaseError::NotADatabase, message);
    }
    // The library opens a file it may not write for reading only, without a word: every write
    // would then fail one by one.
    if (!create) {
        QString why;
        if (!writeProbe(db, file, &why))
            return giveUp(DatabaseError::ReadOnly, why);
    }
    if (create) {
        // Writes the first page now, so that a file that cannot be written fails here.
        if (simpleExec(db, "PRAGMA user_version = 1; PRAGMA user_version = 0") != SQLITE_OK)
            return giveUp(DatabaseError::CannotCreate, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    m_conn->db = db;
    m_fileName = file;
    succeed();
    return true;
}

bool Database::useWriteAheadLog() {
    if (!isOpen())
        return fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
    // A log beside the file is never removed here: another program may have turned the file to a log
    // since this connection read it, and its commits may still be in the log alone. The library's own
    // locks decide; it ignores a broken log.
    Recordset mode = openRecordset(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (!mode.isValid())
        return false;
    if (mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return fail(DatabaseError::Sql, QStringLiteral("the file cannot use a write-ahead log"));
    if (!execute(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return false;
    m_writeAheadLog = true;
    succeed();
    return true;
}

bool Database::createDatabase(const QString& file, const QString& key) {
    close();
    if (QFileInfo::exists(file))
        return fail(DatabaseError::AlreadyExists, QStringLiteral("the file already exists: ") + file);
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return fail(DatabaseError::CannotCreate, QStringLiteral("the folder does not exist: ") + file);
    return attach(file, key, true);
}

bool Database::openDatabase(const QString& file, const QString& key) {
    close();
    // A folder, a pipe or a device is there but is no database (and a pipe would block the open).
    struct stat status;
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return fail(DatabaseError::FileMissing, QStringLiteral("the file does not exist: ") + file);
    if (!S_ISREG(status.st_mode))
        return fail(DatabaseError::NotADatabase, QStringLiteral("not a regular file: ") + file);
    const QFileInfo info(file);
    // SQLite would take an empty file for an empty database with any key.
    if (info.size() == 0)
        return fail(DatabaseError::NotADatabase, QStringLiteral("the file is empty: ") + file);
    return attach(file, key, false);
}

bool Database::createInMemory() {
    close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (db)
            sqlite3_close_v2(db);
        return fail(DatabaseError::CannotCreate, QStringLiteral("cannot create an in-memory database"));
    }
    m_conn->db = db;
    m_fileName = QStringLiteral(":memory:");
    succeed();
    return true;
}

bool Database::execute(const QString& sql) {
    if (!isOpen())
        return fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
    m_conn->diskFull = false;
    if (detail::holdsNul(sql))
        return fail(DatabaseError::Sql, detail::nulRefused());
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(m_conn->db, tail, int(end - tail), &stmt, &next) != SQLITE_OK)
            return failFromSqlite(DatabaseError::Sql);
        tail = next;
        if (!stmt)
            continue; // only white space or a comment
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return failFromSqlite(DatabaseError::Sql);
    }
    succeed();
    return true;
}

Recordset Database::openRecordset(const QString& sql) {
    Recordset rs = Recordset::open(m_conn, sql, {});
    if (rs.isValid())
        succeed();
    else
        fail(isOpen() ? DatabaseError::Sql : DatabaseError::NotOpen, rs.error());
    return rs;
}

Command Database::createCommand(const QString& sql) {
    if (!isOpen()) {
        fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
        return Command(m_conn, nullptr, m_lastError);
    }
    if (detail::holdsNul(sql)) {
        fail(DatabaseError::Sql, detail::nulRefused());
        return Command(m_conn, nullptr, m_lastError);
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_conn->db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        failFromSqlite(DatabaseError::Sql);
        if (stmt)
            sqlite3_finalize(stmt);
        return Command(m_conn, nullptr, m_lastError.isEmpty() ? QStringLiteral("empty statement") : m_lastError);
    }
    succeed();
    return Command(m_conn, stmt, QString());
}

SelectCommand Database::createSelectCommand(const QString& sql) {
    SelectCommand cmd;
    cmd.m_conn = m_conn;
    cmd.m_sql = sql;
    if (!isOpen()) {
        fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
        cmd.m_error = m_lastError;
        return cmd;
    }
    if (detail::holdsNul(sql)) {
        fail(DatabaseError::Sql, detail::nulRefused());
        cmd.m_error = m_lastError;
        return cmd;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_conn->db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        failFromSqlite(DatabaseError::Sql);
        cmd.m_error = m_lastError;
        if (stmt)
            sqlite3_finalize(stmt);
        return cmd;
    }
    cmd.m_params.resize(sqlite3_bind_parameter_count(stmt));
    sqlite3_finalize(stmt);
    cmd.m_valid = true;
    succeed();
    return cmd;
}

qint64 Database::lastInsertId() const {
    return isOpen() ? sqlite3_last_insert_rowid(m_conn->db) : 0;
}

qint32 Database::changes() const {
    return isOpen() ? sqlite3_changes(m_conn->db) : 0;
}

bool Database::inTransaction() const {
    return isOpen() && !sqlite3_get_autocommit(m_conn->db);
}

bool Database::beginTrans(bool writeNow) {
    if (!isOpen())
        return fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
    if (inTransaction())
        return fail(DatabaseError::TransactionOpen, QStringLiteral("a transaction is already open"));
    m_conn->diskFull = false;
    const int rc = simpleExec(m_conn->db, writeNow ? "BEGIN IMMEDIATE" : "BEGIN");
    if (rc != SQLITE_OK)
        return failFromSqlite((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED ? DatabaseError::Busy
                                                                                         : DatabaseError::Sql);
    succeed();
    return true;
}

void Database::setBusyTimeout(int ms) {
    if (m_conn->db)
        sqlite3_busy_timeout(m_conn->db, ms);
}

bool Database::commitTrans() {
    return endTrans("COMMIT");
}

bool Database::rollbackTrans() {
    return endTrans("ROLLBACK");
}

// COMMIT or ROLLBACK of the open transaction.
bool Database::endTrans(const char* sql) {
    if (!isOpen())
        return fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
    if (!inTransaction())
        return fail(DatabaseError::NoTransaction, QStringLiteral("no transaction is open"));
    if (simpleExec(m_conn->db, sql) != SQLITE_OK)
        return failFromSqlite(DatabaseError::Sql);
    succeed();
    return true;
}

bool Database::importRecordset(const Recordset& source, const QString& tableName) {
    if (!isOpen())
        return fail(DatabaseError::NotOpen, QStringLiteral("no database is open"));
    if (!source.isValid())
        return fail(DatabaseError::Sql, QStringLiteral("the recordset is not open"));
    const QString table = tableName.isEmpty() ? source.sourceTable() : tableName;
    if (table.isEmpty() || source.fieldCount() == 0)
        return fail(DatabaseError::Sql, QStringLiteral("the recordset has no table name or no columns"));

    QStringList columns;
    QStringList markers;
    int primaryKeys = 0;
    for (int i = 0; i < source.fieldCount(); ++i)
        primaryKeys += source.isPrimaryKey(i) ? 1 : 0;
    for (int i = 0; i < source.fieldCount(); ++i) {
        QString def = detail::quoteIdentifier(source.fieldName(i));
        if (!source.declaredType(i).isEmpty())
            def += QLatin1Char(' ') + source.declaredType(i);
        if (primaryKeys == 1 && source.isPrimaryKey(i))
            def += QStringLiteral(" PRIMARY KEY");
        columns << def;
        markers << QStringLiteral("?");
    }
    const bool ownTransaction = !inTransaction();
    if (ownTransaction && !beginTrans())
        return false;
    auto abandon = [&] {
        const QString message = m_lastError;
        const DatabaseError kind = m_lastErrorKind;
        if (ownTransaction)
            rollbackTrans();
        return fail(kind, message);
    };
    if (!execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(detail::quoteIdentifier(table), columns.join(u','))))
        return abandon();
    Command insert = createCommand(
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(detail::quoteIdentifier(table), markers.join(u',')));
    if (!insert.isValid())
        return abandon();
    // All rows, whatever filter the source has.
    Recordset all = source.copy();
    all.setFilter(QString());
    for (bool more = all.moveFirst(); more && !all.eof(); more = all.moveNext()) {
        for (int i = 0; i < all.fieldCount(); ++i)
            insert.bindValue(i + 1, all.value(i));
        if (!insert.execute()) {
            fail(DatabaseError::Sql, insert.error());
            return abandon();
        }
    }
    if (ownTransaction && !commitTrans())
        return abandon();
    succeed();
    return true;
}

Transaction::Transaction(Database& db, bool writeNow) : m_db(db) {
    if (db.inTransaction() || !db.isOpen()) {
        db.beginTrans(); // records why it was refused, touches nothing
        return;
    }
    db.setTransactionFlag(false);
    m_active = db.beginTrans(writeNow);
    if (!m_active)
        db.setTransactionFlag(true);
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::commit() {
    if (!m_active)
        return false;
    m_active = false;
    if (m_db.commitTrans()) {
        m_db.setTransactionFlag(true);
        return true;
    }
    const QString message = m_db.lastError();
    const DatabaseError kind = m_db.lastErrorKind();
    if (m_db.inTransaction())
        m_db.rollbackTrans();
    m_db.setTransactionFlag(true);
    return m_db.fail(kind, message);
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (m_db.inTransaction())
        m_db.rollbackTrans();
    m_db.setTransactionFlag(true);
}

} // namespace platform
