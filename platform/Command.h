#pragma once

#include "platform/Recordset.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

struct sqlite3_stmt;

namespace platform {

namespace detail {
struct Connection;
}

// A prepared statement made by Database::createCommand. Parameters are the "?" markers, numbered
// from 1; a parameter left unbound is NULL. Bound values stay bound, so the command can be run
// again after binding only what changes. Booleans are stored as 1 and 0.
// Nothing throws: failures return false and leave the reason in error().
class Command {
public:
    Command() = default;
    ~Command();
    Command(Command&& other) noexcept;
    Command& operator=(Command&& other) noexcept;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // Valid and its connection still open (a kept command outlives a close of its database).
    bool isUsable() const;
    QString error() const { return m_error; }
    qint32 parameterCount() const;

    bool bindText(int parameter, const QString& value);
    bool bindInt32(int parameter, qint32 value);
    bool bindInt64(int parameter, qint64 value);
    bool bindBool(int parameter, bool value);
    bool bindDouble(int parameter, double value);
    bool bindNull(int parameter);
    bool bindValue(int parameter, const QVariant& value);
    bool clearBindings();

    // Runs the statement once with the bound values.
    bool execute();
    // For a SELECT run again and again: runs it with the bound values and appends the values of
    // up to maxRows rows (-1: all), row after row, columnCount() values a row, to values (read as
    // in Recordset). No row is no failure; false only when it fails (error() tells).
    bool executeSelect(QVector<QVariant>* values, qint32 maxRows = -1);
    // For a SELECT of very many rows whose first column is a whole number (an ID): runs it with the
    // bound values and appends that column of every row to values, with no QVariant a value, so a
    // million rows cost little more than SQLite's own walk. False when it fails or when a value is
    // not an integer (NULL included); values then holds the rows read before.
    bool executeSelectIntegers(QVector<qint64>* values);
    qint32 columnCount() const;

private:
    friend class Database;
    Command(std::shared_ptr<detail::Connection> conn, sqlite3_stmt* stmt, const QString& error);
    bool checkBind(int rc);

    std::shared_ptr<detail::Connection> m_conn;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};

// A prepared SELECT made by Database::createSelectCommand: bind, then execute() returns the rows
// as a Recordset (which remembers the bound values, so requery() repeats the same query).
class SelectCommand {
public:
    SelectCommand() = default;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    qint32 parameterCount() const { return qint32(m_params.size()); }

    bool bindText(int parameter, const QString& value);
    bool bindInt32(int parameter, qint32 value);
    bool bindInt64(int parameter, qint64 value);
    bool bindBool(int parameter, bool value);
    bool bindValue(int parameter, const QVariant& value);

    // The rows; an invalid Recordset on failure.
    Recordset execute();

private:
    friend class Database;
    std::shared_ptr<detail::Connection> m_conn;
    QString m_sql;
    QVector<QVariant> m_params;
    bool m_valid = false;
    QString m_error;
};

} // namespace platform
