#pragma once

#include "browse/ListCopyModel.h"
#include "platform/Command.h"

#include <QHash>
#include <memory>
#include <vector>

namespace platform {
class Database;
class Recordset;
} // namespace platform

namespace listcopy {

// A card list: the card IDs in list order (4 bytes a card) and, for the rows asked for so far, the
// shown columns ID, CardSetID, Card_Front_Plain_Text, SuspendedCard and others.
class CardsModel : public Model {
public:
    // The IDs of select on the card database, in its order; nullptr and *error set on failure.
    static std::unique_ptr<CardsModel> fromSelect(const QString& select, QString* error);
    // The rows of source with their shown columns; nullptr and *error set on failure.
    static std::unique_ptr<CardsModel> fromRecordset(const platform::Recordset& source, QString* error);

    qint32 count() const override { return qint32(m_ids.size()); }
    qint64 idAt(qint32 row) const override { return m_ids[size_t(row)]; }
    qint32 rowOf(qint64 id) const override;
    int column(const QString& name) const override;
    int idColumn() const override { return 0; }
    QVariant value(qint32 row, int column, qint32 pageSize) override;
    bool setValue(qint32 row, int column, const QVariant& value) override;
    bool append(qint64 id) override;
    void remove(const QVector<qint32>& rows) override;
    void requery() override {}

    // What the copy holds beyond the IDs, for the memory figures of the benchmark.
    qint64 knownRows() const { return m_rows.size(); }

private:
    static constexpr int kShownColumns = 4; // after ID
    struct Row {
        QVariant values[kShownColumns];
        quint8 own = 0;    // columns the list wrote: bit i for values[i]
        bool read = false; // read from the card database (or taken from the source)
    };

    bool setIds(std::vector<qint32> ids, bool sort, QString* error);
    void readPage(qint32 from, qint32 rows);

    std::vector<qint32> m_ids;
    bool m_ascending = true;
    std::vector<qint32> m_byId; // row numbers in ID order; only while m_ids is not ascending
    QHash<qint32, Row> m_rows;
    platform::Command m_read;
};

} // namespace listcopy
