#pragma once

#include "browse/ListCopyModel.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {
class Recordset;
}

namespace listcopy {

// A small table held whole: every column of the source, rows in the order of one column.
class RowsModel : public Model {
public:
    // nullptr and *error set when the source has no usable ID column or orderColumn is unknown.
    static std::unique_ptr<RowsModel> fromRecordset(const platform::Recordset& source, const QString& orderColumn,
                                                    QString* error);

    qint32 count() const override { return qint32(m_rows.size()); }
    qint64 idAt(qint32 row) const override;
    qint32 rowOf(qint64 id) const override;
    int column(const QString& name) const override { return m_columnIndex.value(name.toLower(), -1); }
    int idColumn() const override { return m_idColumn; }
    QVariant value(qint32 row, int column, qint32 pageSize) override;
    bool setValue(qint32 row, int column, const QVariant& value) override;
    bool append(qint64 id) override;
    void remove(const QVector<qint32>& rows) override;
    void requery() override;

private:
    struct Row {
        qint64 id = 0;
        quint64 added = 0; // ties in the order keep the order of adding
        QVector<QVariant> values;
    };

    QStringList m_columns;
    QHash<QString, int> m_columnIndex; // lower-case name -> index
    int m_idColumn = -1;
    int m_orderColumn = -1; // -1: the order of adding
    std::vector<Row> m_rows;
    quint64 m_nextAdded = 0;
};

// An ID as a whole number: integers, and texts or reals that hold one. False otherwise (null too).
bool WholeNumber(const QVariant& value, qint64* number);

} // namespace listcopy
