#pragma once

#include "platform/Command.h"
#include "platform/Recordset.h"

#include <QString>
#include <memory>

// The database layer: keyed SQLite files (SQLCipher) and private in-memory databases.
// Nothing else in the program calls sqlite3_* directly.
//
// Error model: nothing here throws. Every operation that can fail returns false (or an invalid
// Recordset / Command) and leaves the reason in lastError() / lastErrorKind(). A Database that
// is not open (never opened, failed to open, or closed) fails every operation cleanly, so a
// caller that forgets a check gets its neutral result, never a crash.
//
// SQL written for this layer must stay within SQLite 3.15: no TRUE/FALSE literals (write 0 and
// 1: "SuspendedCard=0", not "SuspendedCard= False"; the recordset Filter does accept False/True),
// no UPSERT, RETURNING, window functions, iif, JSON or RENAME COLUMN. Check a hot query with
// openRecordset("EXPLAIN QUERY PLAN " + sql) (column "detail"); where 3.15's planner passes over a
// fitting index, name it with "FROM [Table1] INDEXED BY [name]".
//
// Counting rows of one class: either SQL ("SELECT count(*) FROM ... WHERE ...", one query per
// count), or one recordset and a filter per count on it (rs.setFilter(...); rs.recordCount()),
// which reads the rows once. Both see stamps ("yyyymmdd", "yyyymmddhhmm", "0") the same way. For a
// card set of 50,000 cards five SQL counts take about 11 ms, reading and filtering about 110 ms
// (bench/bench_carddb.cpp).
//
// Typical use:
//     platform::Database db;
//     if (!db.openDatabase(path, key)) { show(db.lastError()); return; }
//     platform::Transaction trans(db);          // refused (isActive() false) when one is open
//     if (!trans.isActive() || !db.execute("UPDATE ...") || !trans.commit()) return;  // rolls back
//     platform::Recordset rs = db.openRecordset("SELECT * FROM [Table1] WHERE ID=5");
//     if (!rs.eof()) { rs.setValue("Stars", 3); rs.update(); }
namespace platform {

namespace detail {
struct Connection;
}

enum class DatabaseError {
    None,
    NotOpen,         // the connection has no open database
    FileMissing,     // open: the file does not exist
    AlreadyExists,   // create: a file of that name is in the way
    CannotCreate,    // create: the file or its folder cannot be written (also disk full)
    NotADatabase,    // open: wrong key, damaged file, not a database at all, or not a regular file
    ReadOnly,        // open: the file can be read but not written (file, folder or file system read-only)
    Busy,            // open or begin: another program holds the file locked beyond the busy timeout
    TransactionOpen, // begin: a transaction is already open on this connection
    NoTransaction,   // commit / roll back without an open transaction
    Sql,             // a statement failed (syntax, constraint, I/O while running)
};

class Database {
public:
    Database();
    ~Database(); // closes
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new, empty database file keyed with key (an empty key: not encrypted) and
    // attaches it. Fails when the file exists or cannot be created; a failed creation removes
    // what it wrote.
    bool createDatabase(const QString& file, const QString& key);
    // Attaches an existing database file keyed with key. Fails when the file is missing (FileMissing),
    // is not a regular file, is empty, is not a database, or the key does not fit (NotADatabase: a
    // read is made right after keying), when it cannot be written (ReadOnly: the message names the
    // cause), or when another program keeps it locked (Busy).
    bool openDatabase(const QString& file, const QString& key);
    // A private, empty in-memory database (":memory:"), not keyed.
    bool createInMemory();
    bool isOpen() const;
    // Detaches the file; rolls back an open transaction. Harmless when not open. Recordsets and
    // commands made from this connection keep their rows but fail every later database call.
    // After useWriteAheadLog() the file is first returned to a rollback journal (which checkpoints
    // the log), so that a file closed in good order is one self-contained file again.
    void close();
    // Write-ahead logging with synchronous NORMAL, for the program's own files while it runs: a
    // commit writes the log without waiting for the disk; a killed program loses nothing that was
    // committed, a power cut at most the last commits before it, never the file's integrity. Several
    // programs may use the file this way at once (each sees the others' commits).
    bool useWriteAheadLog();
    QString fileName() const;

    // How long a statement waits for another connection's lock before it fails with "database is
    // locked"; set on every connection this layer opens.
    static constexpr int kBusyTimeoutMs = 5000;
    // This connection's wait for another connection's lock, for one step that waits in short tries
    // of its own; kBusyTimeoutMs puts the usual wait back.
    void setBusyTimeout(int ms);

    // Runs one or more statements separated by ";", in order; stops at the first failing one.
    // SQL text holding a NUL character is refused (Sql), here and by openRecordset and the commands.
    bool execute(const QString& sql);
    // Runs a SELECT and returns all its rows as an in-memory recordset (see Recordset.h);
    // on failure the recordset is not valid (isValid() false, error() says why).
    Recordset openRecordset(const QString& sql);
    // A prepared statement with "?" parameters numbered from 1.
    Command createCommand(const QString& sql);
    SelectCommand createSelectCommand(const QString& sql);

    // The row ID given to the last inserted row of this connection.
    qint64 lastInsertId() const;
    // Rows changed by the last INSERT / UPDATE / DELETE.
    qint32 changes() const;

    // One transaction at a time: beginTrans() refuses (false, TransactionOpen) while one is
    // open, and leaves that transaction alone. Prefer the Transaction guard below.
    // writeNow takes the write lock at once (BEGIN IMMEDIATE): a transaction that reads before it
    // writes then waits for another program's write like any statement, instead of failing on the
    // first write while holding its read.
    bool beginTrans(bool writeNow = false);
    bool commitTrans();
    bool rollbackTrans();
    bool inTransaction() const;
    // The transaction flag: set False right before begin and True right after commit or
    // roll back. Nothing reads it; it is kept for the calling code's shape only.
    void setTransactionFlag(bool value) { m_transactionFlag = value; }
    bool transactionFlag() const { return m_transactionFlag; }

    // Copies a recordset's columns (declared types, the primary key kept) and all its rows into a
    // new table of this database (normally an in-memory one). tableName empty: the recordset's
    // source table name. Fails when the table exists.
    bool importRecordset(const Recordset& source, const QString& tableName = QString());

    QString lastError() const { return m_lastError; }
    DatabaseError lastErrorKind() const { return m_lastErrorKind; }
    // True when the last write of this connection (its recordsets and commands too), or the
    // transaction it ran in, failed for want of space on the disk: why a write that failed did so.
    bool diskWasFull() const;

private:
    friend class Transaction;
    bool attach(const QString& file, const QString& key, bool create);
    bool fail(DatabaseError kind, const QString& message);
    bool failFromSqlite(DatabaseError kind);
    void succeed();
    bool endTrans(const char* sql);

    std::shared_ptr<detail::Connection> m_conn;
    QString m_fileName;
    QString m_lastError;
    DatabaseError m_lastErrorKind = DatabaseError::None;
    bool m_transactionFlag = true;
    bool m_writeAheadLog = false;
};

// The program's transaction framing as a guard: the constructor sets the flag False and begins;
// commit() commits and sets the flag True; when the guard ends uncommitted it rolls back and sets
// the flag True. When begin is refused (a transaction is already open, or the database is not
// open) the guard is inactive and never touches the open transaction.
class Transaction {
public:
    // writeNow: see Database::beginTrans.
    explicit Transaction(Database& db, bool writeNow = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    // Commits; on a failed commit rolls back. True when committed.
    bool commit();
    void rollback();

private:
    Database& m_db;
    bool m_active = false;
};

} // namespace platform
