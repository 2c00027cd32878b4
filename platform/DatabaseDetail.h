#pragma once

// Internal to the database layer (Database, Recordset, Command). Not for other callers.

#include <QString>
#include <QVariant>
#include <QVector>
#include <sqlite3.h>

namespace platform::detail {

// One open SQLite handle, shared by the Database and everything made from it. Close sets db to
// nullptr, so recordsets and commands that outlive the connection fail instead of touching a
// closed handle.
struct Connection {
    sqlite3* db = nullptr;
    bool diskFull = false; // the last write (or its transaction) failed for want of space
};

QString errorText(sqlite3* db);
// The failure's text, noting on the connection when it failed for want of space.
QString failureText(Connection& conn);
// NULL gives a null QVariant; INTEGER qlonglong; REAL double; TEXT QString; BLOB QByteArray.
QVariant columnValue(sqlite3_stmt* stmt, int column);
// A null/invalid variant binds NULL; bool binds 1 or 0; integers bind as 64-bit.
int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
QString quoteIdentifier(const QString& name);
// SQL text with a NUL character is refused: the library would stop reading at it.
bool holdsNul(const QString& sql);
QString nulRefused();

} // namespace platform::detail
