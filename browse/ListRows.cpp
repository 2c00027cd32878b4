/*
 * Holds a whole table in memory as rows of QVariants, built once from a platform::Recordset.
 * fromRecordset copies every column and every row, ignoring any filter the source has, and rejects
 * a source whose ID column is missing or holds a non-whole or repeated value. Column names map to
 * indices without regard to letter case. Each row gets a rising "added" number, so requery can
 * sort by the order column the way SQLite orders mixed types while keeping ties in the order the
 * rows were added.
 */
#include "browse/ListRows.h"

#include "platform/Recordset.h"

#include <algorithm>
#include <cmath>

namespace listcopy {

namespace {

// SQLite's ORDER BY: nulls first, then numbers by value, then texts, then anything else.
int typeRank(const QVariant& v) {
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return 1;
    case QMetaType::QString:
        return 2;
    default:
        return 3;
    }
}

// Orders by type rank first, then within a rank. Numbers compare as doubles when either side is a
// Double, otherwise as 64-bit integers, so 2 < 2.5 < 3. Texts use QString's own comparison. Two
// nulls give false both ways and so count as equal.
bool lessThan(const QVariant& a, const QVariant& b) {
    const int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb)
        return ra < rb;
    if (ra == 1) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return a.toDouble() < b.toDouble();
        return a.toLongLong() < b.toLongLong();
    }
    if (ra == 2)
        return a.toString() < b.toString();
    if (ra == 3)
        return a.toByteArray() < b.toByteArray();
    return false;
}

} // namespace

// Accepts 32- and 64-bit integers, reals with no fraction, and texts that parse as whole numbers
// after trimming. Bool, ULongLong and any other type give false. Reals beyond 9e15 in magnitude
// are refused, which keeps them below 2^53, where a double still holds every integer exactly.
// Examples: 4.0 gives 4, 4.5 gives false, " 12 " gives 12.
bool WholeNumber(const QVariant& value, qint64* number) {
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        *number = value.toLongLong();
        return true;
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (d != std::trunc(d) || std::abs(d) > 9.0e15)
            return false;
        *number = qint64(d);
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        *number = value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// Column indices come from fieldNames(), so each row's values line up with m_columns. The ID
// column is required; the order column is checked only when it is named. An empty name leaves
// m_orderColumn at -1, and the rows keep their load order.
std::unique_ptr<RowsModel> RowsModel::fromRecordset(const platform::Recordset& source, const QString& orderColumn,
                                                    QString* error) {
    auto model = std::make_unique<RowsModel>();
    model->m_columns = source.fieldNames();
    for (int i = 0; i < model->m_columns.size(); ++i)
        model->m_columnIndex.insert(model->m_columns.at(i).toLower(), i);
    model->m_idColumn = model->column(QStringLiteral("ID"));
    if (model->m_idColumn < 0) {
        *error = QStringLiteral("the rows have no ID column");
        return nullptr;
    }
    if (!orderColumn.isEmpty()) {
        model->m_orderColumn = model->column(orderColumn);
        if (model->m_orderColumn < 0) {
            *error = QStringLiteral("the rows have no %1 column").arg(orderColumn);
            return nullptr;
        }
    }
    // Every row, whatever filter the source has.
    platform::Recordset all = source.copy();
    all.setFilter(QString());
    QSet<qint64> seen;
    for (all.moveFirst(); !all.eof(); all.moveNext()) {
        Row row;
        row.values.reserve(model->m_columns.size());
        for (int i = 0; i < model->m_columns.size(); ++i)
            row.values << all.value(i);
        if (!WholeNumber(row.values.at(model->m_idColumn), &row.id)) {
            *error = QStringLiteral("a row has no whole number as its ID");
            return nullptr;
        }
        if (seen.contains(row.id)) {
            *error = QStringLiteral("the ID %1 is in the rows more than once").arg(row.id);
            return nullptr;
        }
        seen.insert(row.id);
        // The running counter survives into append, so rows added later always sort after loaded
        // rows that tie with them.
        row.added = model->m_nextAdded++;
        model->m_rows.push_back(std::move(row));
    }
    model->requery();
    return model;
}

qint64 RowsModel::idAt(qint32 row) const {
    return m_rows.at(size_t(row)).id;
}

qint32 RowsModel::rowOf(qint64 id) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return qint32(i);
    }
    return -1;
}

// The page size is ignored, since every row is already held in memory.
QVariant RowsModel::value(qint32 row, int column, qint32) {
    return m_rows.at(size_t(row)).values.value(column);
}

bool RowsModel::setValue(qint32 row, int column, const QVariant& value) {
    if (column < 0 || column >= m_columns.size() || column == m_idColumn)
        return false;
    m_rows.at(size_t(row)).values[column] = value;
    return true;
}

bool RowsModel::append(qint64 id) {
    if (rowOf(id) >= 0)
        return false;
    Row row;
    row.id = id;
    row.added = m_nextAdded++;
    row.values.resize(m_columns.size());
    // The other columns stay null from resize; only the ID column carries the new ID, so lookups
    // by column name see it.
    row.values[m_idColumn] = id;
    m_rows.push_back(std::move(row));
    return true;
}

// Erases from the back, so each earlier index still points at the same row. The caller must pass
// ascending, distinct indices, as ListRecordset does.
void RowsModel::remove(const QVector<qint32>& rows) {
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_rows.erase(m_rows.begin() + *it);
}

// std::sort is not stable, so the "added" number breaks every tie. Two rows whose order values are
// both null (lessThan is false both ways) end up in the order they were added.
void RowsModel::requery() {
    const int order = m_orderColumn;
    std::sort(m_rows.begin(), m_rows.end(), [order](const Row& a, const Row& b) {
        if (order >= 0) {
            const QVariant& va = a.values.at(order);
            const QVariant& vb = b.values.at(order);
            if (lessThan(va, vb))
                return true;
            if (lessThan(vb, va))
                return false;
        }
        return a.added < b.added;
    });
}

} // namespace listcopy
