/*
 * Wraps SQLite prepared statements in two ways. Command owns one prepared statement and shares the
 * connection object with its Database. Binding and running first check that the connection still
 * holds an open handle. Each run resets the statement afterwards, so the bound values stay for the
 * next run. SelectCommand keeps only the SQL and one slot per parameter, and each execute() hands
 * both to Recordset::open. Failures leave their reason in the text that error() returns.
 */
#include "platform/Command.h"

#include "platform/DatabaseDetail.h"

namespace platform {

namespace {

// A null QString would bind NULL; a text parameter is always text.
QVariant textParameter(const QString& value) {
    return QVariant(value.isNull() ? QStringLiteral("") : value);
}

} // namespace

Command::Command(std::shared_ptr<detail::Connection> conn, sqlite3_stmt* stmt, const QString& error)
    : m_conn(std::move(conn)), m_stmt(stmt), m_error(error) {}

Command::~Command() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Command::Command(Command&& other) noexcept
    : m_conn(std::move(other.m_conn)), m_stmt(other.m_stmt), m_error(std::move(other.m_error)) {
    // Nulled so that the moved-from object's destructor does not finalize the statement, which is
    // now owned here.
    other.m_stmt = nullptr;
}

Command& Command::operator=(Command&& other) noexcept {
    if (this != &other) {
        // The statement held before is finalized before the other's is taken over, so it is not
        // leaked.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_conn = std::move(other.m_conn);
        m_stmt = other.m_stmt;
        m_error = std::move(other.m_error);
        other.m_stmt = nullptr;
    }
    return *this;
}

bool Command::isUsable() const {
    // close() sets the shared connection's db to null, so a statement alone does not make the
    // command usable.
    return m_stmt && m_conn && m_conn->db;
}

qint32 Command::parameterCount() const {
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

bool Command::checkBind(int rc) {
    if (rc == SQLITE_OK) {
        m_error.clear();
        return true;
    }
    // SQLITE_RANGE means the index lies outside 1..parameterCount(). For other codes SQLite's
    // generic text is used, since no statement ran.
    m_error = rc == SQLITE_RANGE ? QStringLiteral("no such parameter") : QString::fromUtf8(sqlite3_errstr(rc));
    return false;
}

bool Command::bindValue(int parameter, const QVariant& value) {
    if (!m_stmt || !m_conn || !m_conn->db) {
        m_error = QStringLiteral("the command is not usable: no open database");
        return false;
    }
    // The value goes into the statement at once, and sqlite3_reset does not clear it.
    return checkBind(detail::bindValue(m_stmt, parameter, value));
}

bool Command::bindText(int parameter, const QString& value) {
    return bindValue(parameter, textParameter(value));
}

bool Command::bindInt32(int parameter, qint32 value) {
    return bindValue(parameter, QVariant(qlonglong(value)));
}

bool Command::bindInt64(int parameter, qint64 value) {
    return bindValue(parameter, QVariant(qlonglong(value)));
}

bool Command::bindBool(int parameter, bool value) {
    return bindValue(parameter, QVariant(value));
}

bool Command::bindDouble(int parameter, double value) {
    return bindValue(parameter, QVariant(value));
}

bool Command::bindNull(int parameter) {
    return bindValue(parameter, QVariant());
}

bool Command::clearBindings() {
    if (!m_stmt)
        return false;
    sqlite3_clear_bindings(m_stmt);
    return true;
}

bool Command::execute() {
    if (!m_stmt || !m_conn || !m_conn->db) {
        m_error = QStringLiteral("the command is not usable: no open database");
        return false;
    }
    // Cleared before each run, so that diskWasFull reports only this run. failureText sets it
    // again when the failure came from a full disk.
    m_conn->diskFull = false;
    int rc;
    // Any rows the statement returns are stepped over and dropped; only the final code counts.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_error = detail::failureText(*m_conn);
        // Reset on failure too, so the statement can run again.
        sqlite3_reset(m_stmt);
        return false;
    }
    sqlite3_reset(m_stmt);
    m_error.clear();
    return true;
}

bool Command::executeSelect(QVector<QVariant>* values, qint32 maxRows) {
    if (!m_stmt || !m_conn || !m_conn->db) {
        m_error = QStringLiteral("the command is not usable: no open database");
        return false;
    }
    const int columns = sqlite3_column_count(m_stmt);
    int rc = SQLITE_DONE;
    // With maxRows 2 and five rows, two rows are appended and rc stays SQLITE_ROW, which counts as
    // success. With maxRows 0 no step is made and rc stays SQLITE_DONE.
    for (qint32 rows = 0; maxRows < 0 || rows < maxRows; ++rows) {
        rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW)
            break;
        for (int i = 0; i < columns; ++i)
            values->append(detail::columnValue(m_stmt, i));
    }
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok)
        m_error = detail::failureText(*m_conn);
    // The reset drops any unread rows, so the next run starts from the first row.
    sqlite3_reset(m_stmt);
    if (ok)
        m_error.clear();
    return ok;
}

bool Command::executeSelectIntegers(QVector<qint64>* values) {
    if (!m_stmt || !m_conn || !m_conn->db) {
        m_error = QStringLiteral("the command is not usable: no open database");
        return false;
    }
    if (sqlite3_column_count(m_stmt) < 1) {
        m_error = QStringLiteral("the statement gives no column");
        return false;
    }
    int rc = SQLITE_DONE;
    bool integers = true;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        // A NULL, real or text value in column 0 ends the walk. The rows appended before it stay
        // in values.
        if (sqlite3_column_type(m_stmt, 0) != SQLITE_INTEGER) {
            integers = false;
            break;
        }
        values->append(sqlite3_column_int64(m_stmt, 0));
    }
    const bool ok = integers && rc == SQLITE_DONE;
    if (!integers)
        m_error = QStringLiteral("a value of the first column is not a whole number");
    else if (!ok)
        m_error = detail::failureText(*m_conn);
    sqlite3_reset(m_stmt);
    if (ok)
        m_error.clear();
    return ok;
}

qint32 Command::columnCount() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

bool SelectCommand::bindValue(int parameter, const QVariant& value) {
    if (!m_valid)
        return false;
    // Example: parameter 3 of a statement with two markers is refused here.
    if (parameter < 1 || parameter > m_params.size()) {
        m_error = QStringLiteral("no such parameter");
        return false;
    }
    // Only stored here; SQLite sees the values only when execute() passes every slot.
    m_params[parameter - 1] = value;
    return true;
}

bool SelectCommand::bindText(int parameter, const QString& value) {
    return bindValue(parameter, textParameter(value));
}

bool SelectCommand::bindInt32(int parameter, qint32 value) {
    return bindValue(parameter, QVariant(qlonglong(value)));
}

bool SelectCommand::bindInt64(int parameter, qint64 value) {
    return bindValue(parameter, QVariant(qlonglong(value)));
}

bool SelectCommand::bindBool(int parameter, bool value) {
    return bindValue(parameter, QVariant(value));
}

Recordset SelectCommand::execute() {
    if (!m_valid) {
        Recordset rs;
        // The reason recorded when the command was made goes into the Recordset, or a generic one
        // when none was recorded.
        rs.m_error = m_error.isEmpty() ? QStringLiteral("the command is not usable") : m_error;
        return rs;
    }
    // Each run prepares the stored SQL anew with the current values.
    return Recordset::open(m_conn, m_sql, m_params);
}

} // namespace platform
