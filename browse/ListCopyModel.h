#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// What ListRecordset keeps its rows in: one implementation for small tables held whole, one for
// card lists that hold IDs and read the shown columns on demand. Rows are 0-based here.
namespace listcopy {

class Model {
public:
    virtual ~Model() = default;

    virtual qint32 count() const = 0;
    virtual qint64 idAt(qint32 row) const = 0;
    // The row holding this ID; -1 when none does.
    virtual qint32 rowOf(qint64 id) const = 0;
    // Index of a column by name (letter case ignored); -1 when there is none.
    virtual int column(const QString& name) const = 0;
    virtual int idColumn() const = 0;
    // pageSize: how many rows to read at once when the row's columns are not known yet.
    virtual QVariant value(qint32 row, int column, qint32 pageSize) = 0;
    virtual bool setValue(qint32 row, int column, const QVariant& value) = 0;
    // Appends a row with this ID and null columns; false when the ID is there already.
    virtual bool append(qint64 id) = 0;
    // rows: ascending, each once.
    virtual void remove(const QVector<qint32>& rows) = 0;
    virtual void requery() = 0;
};

} // namespace listcopy
