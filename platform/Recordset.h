#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace platform {

namespace detail {
struct Connection;
struct FilterNode;
} // namespace detail

// All rows of one SELECT, held in memory, with a current row.
//
// Made by Database::openRecordset or SelectCommand::execute. After opening, the current row is
// the first row (eof() and bof() both true when there are no rows). Moving past the last row
// gives eof(), before the first bof().
//
// Values: a NULL column reads as a null QVariant (isNull()); INTEGER as qlonglong, TEXT as
// QString, REAL as double. Field names are matched without regard to letter case. Reading a
// field when there is no current row (or of an unknown name) gives a null QVariant and *ok false.
//
// Updatable: a SELECT over one table (no GROUP BY, DISTINCT, UNION or join) can write back.
// setValue() changes the current row in memory; update() writes the changed columns of the
// current row to the table (addNew() first appends a new row that update() inserts; after the
// insert the row is read back, so the ID and column defaults are there).
//
// Filter: setFilter() narrows the rows with an ADO-style expression, e.g.
//     "SuspendedCard= False AND Stars > 1 AND Due_Date <= 202401011230 AND Due_Date > 0"
// Clauses "Field op value" joined by AND / OR, with parentheses; op is = <> < > <= >= LIKE;
// a value is a number, 'text' (apostrophes doubled), True, False or Null. A number, True or False
// compares the field as a number (False is 0, True any non-zero value; a field that is NULL or
// not a number never matches); 'text' compares as text without regard to letter case; LIKE takes
// * or % as wildcards. recordCount() and the moves then see only the passing rows, in their
// order, and the current row is the first passing row. An empty filter shows all rows again.
// Parentheses nested more than 100 deep or more than 1,000 clauses are refused ("invalid filter").
// copy() (the "as ADO recordset" copy) gives an independent recordset to filter.
//
// A Recordset is a value: copies are independent (rows shared until one side changes them).
class Recordset {
public:
    Recordset();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString sql() const { return m_sql; }
    bool isUpdatable() const { return !m_table.isEmpty(); }
    // The table the columns come from (also for a non-updatable single-table query); may be empty.
    QString sourceTable() const { return m_sourceTable; }
    // Releases the rows; the recordset is then not valid.
    void close();

    qint32 recordCount() const;
    bool eof() const;
    bool bof() const;
    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();
    // 1-based position among the (filtered) rows; 0 when there is no current row.
    qint32 absolutePosition() const;
    bool setAbsolutePosition(qint32 position);
    // Makes the first row that satisfies criteria (same syntax as the filter) current; when none
    // does, the recordset is at eof() and the result is false.
    bool findFirst(const QString& criteria);

    qint32 fieldCount() const { return qint32(m_columns.size()); }
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const; // -1 when unknown
    QVariant value(int index, bool* ok = nullptr) const;
    QVariant value(const QString& name, bool* ok = nullptr) const;
    bool setValue(int index, const QVariant& value);
    bool setValue(const QString& name, const QVariant& value);

    bool addNew();
    bool update();
    // Runs the same SELECT again (with the same bound values); the filter stays.
    bool requery();

    bool setFilter(const QString& filter);
    QString filter() const { return m_filterText; }
    Recordset copy() const { return *this; }

    // Column facts used when a recordset is copied into another database.
    QString declaredType(int index) const;
    bool isPrimaryKey(int index) const;

private:
    friend class Database;
    friend class SelectCommand;
    struct Column {
        QString name;
        QString origin; // column of m_table it comes from; empty for an expression
        QString declType;
        bool primaryKey = false;
    };

    static Recordset open(const std::shared_ptr<detail::Connection>& conn, const QString& sql,
                          const QVector<QVariant>& params);
    bool load();
    bool fail(const QString& message);
    int rowAt(int viewPosition) const; // row index, -1 when out of range
    int currentRow() const { return rowAt(m_pos); }
    int viewSize() const;
    bool matches(const detail::FilterNode& node, int row) const;
    bool readRowBack(int row);
    void invalidateCaches() { m_numberCache.clear(); }

    std::shared_ptr<detail::Connection> m_conn;
    QString m_sql;
    QVector<QVariant> m_params;
    bool m_valid = false;
    QString m_error;
    QString m_table;       // set when updatable
    QString m_sourceTable; // single source table, if any
    QVector<Column> m_columns;
    QHash<QString, int> m_columnIndex; // lower-case name -> index
    QVector<QVariant> m_values;        // row-major, m_columns.size() per row
    QVector<qint64> m_rowIds;          // rowid of each row (updatable only); kNewRow when not stored
    QHash<int, QVector<bool>> m_dirty; // row -> changed columns
    QString m_filterText;
    std::shared_ptr<const detail::FilterNode> m_filter;
    QVector<int> m_view;                               // rows passing the filter, when m_filter is set
    int m_pos = 0;                                     // position in the view; -1 = bof, viewSize() = eof
    mutable QHash<int, QVector<double>> m_numberCache; // column -> numeric values (NaN: not a number)
};

} // namespace platform
