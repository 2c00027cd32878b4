/*
 * Builds and serves a card list's copy. fromSelect tries to fetch only the card IDs, using a
 * rewritten statement only when SQLite's query plan for it matches the host's; otherwise it reads
 * the whole recordset through fromRecordset. setIds stores the IDs and, when they are not strictly
 * ascending, builds m_byId, a row index sorted by ID, for rowOf. value reads missing columns a
 * page at a time through readPage with one prepared statement. setValue, append and remove edit
 * the copy, and the own bits keep values the list wrote from being replaced by later reads.
 */
#include "browse/ListCards.h"

#include "browse/IdOnlySelect.h"
#include "browse/ListRows.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "store/CardDatabase.h"
#include "store/HotQuery.h"

#include <algorithm>
#include <limits>

namespace listcopy {

namespace {

// Entry 0 is ID; entries 1 to 4 line up with Row::values 0 to 3, which fromRecordset and column
// rely on.
const char* const kColumnNames[] = {"ID", "CardSetID", "Card_Front_Plain_Text", "SuspendedCard", "others"};

// The steps SQLite takes for sql, with "COVERING" left out: an index read alone or together with
// the table walks the same entries in the same order.
bool queryPlan(platform::Database& db, const QString& sql, QStringList* plan, QString* error) {
    platform::Recordset rs = db.openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    if (!rs.isValid()) {
        *error = rs.error();
        return false;
    }
    for (; !rs.eof(); rs.moveNext()) {
        QStringList step;
        for (int i = 0; i < rs.fieldCount(); ++i)
            step << rs.value(i).toString().replace(QLatin1String("COVERING "), QString());
        plan->append(step.join(u'|'));
    }
    return true;
}

// Rejects IDs outside 32 bits instead of truncating them, since the copy keeps 4 bytes a card.
bool toCardId(qint64 number, qint32* id) {
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return false;
    *id = qint32(number);
    return true;
}

bool toCardId(const QVariant& value, qint32* id) {
    qint64 number = 0;
    return WholeNumber(value, &number) && toCardId(number, id);
}

} // namespace

std::unique_ptr<CardsModel> CardsModel::fromSelect(const QString& select, QString* error) {
    platform::Database& db = NewDBFunctionsMod::CardDb();
    if (!db.isOpen()) {
        *error = QStringLiteral("the card database is not open");
        return nullptr;
    }
    // The host's own plan is the reference every rewrite must match; if even that cannot be
    // planned, its error is returned.
    QStringList hostPlan;
    if (!queryPlan(db, select, &hostPlan, error))
        return nullptr;

    // The cheapest statement that gives the host's IDs in the host's order.
    const IdOnlySelect idOnly = MakeIdOnlySelect(select);
    QString sql;
    QStringList plan;
    QString ignored;
    // A rewrite that dropped ORDER BY ID needs no plan check, because setIds sorts its IDs. Any
    // other rewrite counts only when its plan equals the host's; a failed plan leaves it unused.
    if (!idOnly.sql.isEmpty() &&
        (idOnly.sortById || (queryPlan(db, idOnly.sql, &plan, &ignored) && plan == hostPlan))) {
        sql = idOnly.sql;
    } else {
        // Wrapping the whole select in a subquery accepts any shape; it is used only when its plan
        // equals the host's.
        const QString wrapped = QStringLiteral("SELECT ID FROM (%1)").arg(select);
        plan.clear();
        if (queryPlan(db, wrapped, &plan, &ignored) && plan == hostPlan)
            sql = wrapped;
    }
    // No ID-only statement matched, so the host's rows are read whole, with every shown column
    // known up front.
    if (sql.isEmpty()) {
        const platform::Recordset rs = db.openRecordset(select);
        if (!rs.isValid()) {
            *error = rs.error();
            return nullptr;
        }
        return fromRecordset(rs, error);
    }

    platform::Command command = db.createCommand(sql);
    QVector<qint64> values;
    if (!command.isValid() || !command.executeSelectIntegers(&values)) {
        *error = command.error();
        return nullptr;
    }
    // Narrows each 64-bit result to a card ID; one out of range fails the whole list.
    std::vector<qint32> ids(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!toCardId(values.at(i), &ids[size_t(i)])) {
            *error = QStringLiteral("a card ID is not a whole 32-bit number");
            return nullptr;
        }
    }
    // Frees the 64-bit buffer, twice the size of ids, before the model is built.
    values = {};
    auto model = std::make_unique<CardsModel>();
    // Sorting is asked for only when the statement run is the rewrite that dropped ORDER BY ID.
    if (!model->setIds(std::move(ids), idOnly.sortById && sql == idOnly.sql, error))
        return nullptr;
    return model;
}

std::unique_ptr<CardsModel> CardsModel::fromRecordset(const platform::Recordset& source, QString* error) {
    if (!source.isValid()) {
        *error = source.error().isEmpty() ? QStringLiteral("the recordset is not open") : source.error();
        return nullptr;
    }
    // A shown column the source lacks gets index -1, and its values stay null.
    const int idField = source.fieldIndex(QStringLiteral("ID"));
    if (idField < 0) {
        *error = QStringLiteral("the rows have no ID column");
        return nullptr;
    }
    int fields[kShownColumns];
    for (int c = 0; c < kShownColumns; ++c)
        fields[c] = source.fieldIndex(QLatin1String(kColumnNames[c + 1]));

    auto model = std::make_unique<CardsModel>();
    platform::Recordset all = source.copy();
    all.setFilter(QString());
    std::vector<qint32> ids;
    ids.reserve(size_t(all.recordCount()));
    // Every row is read here and marked read, so value never calls readPage for a model built this
    // way.
    for (all.moveFirst(); !all.eof(); all.moveNext()) {
        qint32 id = 0;
        if (!toCardId(all.value(idField), &id)) {
            *error = QStringLiteral("a card ID is not a whole 32-bit number");
            return nullptr;
        }
        ids.push_back(id);
        Row row;
        row.read = true;
        for (int c = 0; c < kShownColumns; ++c) {
            if (fields[c] >= 0)
                row.values[c] = all.value(fields[c]);
        }
        // A duplicate ID overwrites the earlier entry here; setIds then rejects the list.
        model->m_rows.insert(id, row);
    }
    if (!model->setIds(std::move(ids), false, error))
        return nullptr;
    return model;
}

bool CardsModel::setIds(std::vector<qint32> ids, bool sort, QString* error) {
    // After sorting, the IDs need no m_byId unless some are equal.
    if (sort)
        std::sort(ids.begin(), ids.end());
    m_ids = std::move(ids);
    // Ascending means strictly increasing: adjacent_find with >= finds the first pair that does
    // not rise. For 3, 5, 5 the pair 5, 5 makes the list not ascending, and the check below
    // reports 5 as a duplicate.
    m_ascending = std::adjacent_find(m_ids.begin(), m_ids.end(), std::greater_equal<qint32>()) == m_ids.end();
    if (!m_ascending) {
        // m_byId starts as 0..n-1 and is sorted by the ID each row holds, so for IDs 9, 2, 7 it
        // becomes 1, 2, 0.
        m_byId.resize(m_ids.size());
        for (size_t i = 0; i < m_byId.size(); ++i)
            m_byId[i] = qint32(i);
        std::sort(m_byId.begin(), m_byId.end(), [this](qint32 a, qint32 b) { return m_ids[a] < m_ids[b]; });
        const auto same = std::adjacent_find(m_byId.begin(), m_byId.end(),
                                             [this](qint32 a, qint32 b) { return m_ids[a] == m_ids[b]; });
        if (same != m_byId.end()) {
            *error = QStringLiteral("the card ID %1 is in the rows more than once").arg(m_ids[*same]);
            return false;
        }
    }
    return true;
}

qint32 CardsModel::rowOf(qint64 id) const {
    // An ID outside 32 bits cannot be in the list.
    if (id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max())
        return -1;
    // With ascending IDs a binary search on m_ids gives the row directly. Otherwise it searches
    // m_byId by the IDs its rows hold: for IDs 9, 2, 7, rowOf(7) finds the entry 2 and returns row
    // 2.
    if (m_ascending) {
        const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), qint32(id));
        return it != m_ids.end() && *it == id ? qint32(it - m_ids.begin()) : -1;
    }
    const auto it = std::lower_bound(m_byId.begin(), m_byId.end(), qint32(id),
                                     [this](qint32 row, qint32 value) { return m_ids[row] < value; });
    return it != m_byId.end() && m_ids[*it] == id ? *it : -1;
}

int CardsModel::column(const QString& name) const {
    // c runs to kShownColumns inclusive because kColumnNames also holds ID at 0; the index
    // returned is the model's column, 0 for ID.
    for (int c = 0; c <= kShownColumns; ++c) {
        if (name.compare(QLatin1String(kColumnNames[c]), Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QVariant CardsModel::value(qint32 row, int column, qint32 pageSize) {
    const qint32 id = m_ids[size_t(row)];
    // The ID column comes from m_ids and never causes a read.
    if (column == 0)
        return qlonglong(id);
    auto it = m_rows.constFind(id);
    // An unknown or unread row triggers a page read starting at this row. If that read fails, a
    // null QVariant comes back and the next call tries again.
    if (it == m_rows.constEnd() || !it->read) {
        readPage(row, pageSize);
        it = m_rows.constFind(id);
    }
    return it == m_rows.constEnd() ? QVariant() : it->values[column - 1];
}

// The rows from `from` to `from` + rows - 1 that were never read, in one read transaction.
void CardsModel::readPage(qint32 from, qint32 rows) {
    platform::Database& db = NewDBFunctionsMod::CardDb();
    // The prepared statement is made once and reused for every row.
    if (!m_read.isUsable()) {
        m_read = db.createCommand(
            QStringLiteral("SELECT CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE ID=?"));
        if (!m_read.isValid())
            return; // no card database: the rows stay unread and are asked for again later
    }
    HotQuery::ReadBatch batch(db);
    QVector<QVariant> values;
    // end is capped at count(), and a page is at least one row. From 95 with 100 cards, rows 0
    // gives end 96 and rows 20 gives 100. Summing in 64 bits keeps from + rows from overflowing.
    const qint32 end = qint32(std::min<qint64>(qint64(from) + std::max(rows, 1), count()));
    for (qint32 r = from; r < end; ++r) {
        const qint32 id = m_ids[size_t(r)];
        // operator[] creates an empty, unread entry for a row never seen.
        Row& row = m_rows[id];
        if (row.read)
            continue;
        values.clear();
        // A failed bind or query ends the page; rows not reached stay unread for a later call.
        if (!m_read.bindInt32(1, id) || !m_read.executeSelect(&values, 1))
            return;
        // A card that has gone reads as nothing and shows what the list wrote, if anything.
        for (int c = 0; c < kShownColumns; ++c) {
            // Columns the list has written keep their values; only the rest take what was read.
            if (!(row.own & (1u << c)))
                row.values[c] = values.value(c);
        }
        row.read = true;
    }
}

bool CardsModel::setValue(qint32 row, int column, const QVariant& value) {
    // Column 0, the ID, cannot be written.
    if (column < 1 || column > kShownColumns)
        return false;
    // Writing to a row never read creates its entry unread, so a later read fills the other
    // columns and leaves this one.
    Row& entry = m_rows[m_ids[size_t(row)]];
    entry.values[column - 1] = value;
    entry.own |= quint8(1u << (column - 1));
    return true;
}

bool CardsModel::append(qint64 id) {
    // An ID outside 32 bits, or one already listed, is refused.
    if (id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max() || rowOf(id) >= 0)
        return false;
    const qint32 cardId = qint32(id);
    const qint32 row = count();
    // An ID smaller than the last one breaks the ascending order, so m_byId is first built from
    // the current rows. For IDs 2, 5, 8 and new ID 4, it starts as 0, 1, 2, and the new row 3 goes
    // in before 1, giving 0, 3, 1, 2.
    if (m_ascending && !m_ids.empty() && cardId < m_ids.back()) {
        m_byId.resize(m_ids.size());
        for (size_t i = 0; i < m_byId.size(); ++i)
            m_byId[i] = qint32(i);
        m_ascending = false;
    }
    m_ids.push_back(cardId);
    if (!m_ascending) {
        const auto at = std::lower_bound(m_byId.begin(), m_byId.end(), cardId,
                                         [this](qint32 r, qint32 value) { return m_ids[r] < value; });
        m_byId.insert(at, row);
    }
    Row entry;
    entry.read = true; // holds only what the list writes, as a row of the list's own
    entry.own = (1u << kShownColumns) - 1;
    m_rows.insert(cardId, entry);
    return true;
}

void CardsModel::remove(const QVector<qint32>& rows) {
    if (rows.isEmpty())
        return;
    // newRow maps each old row to its new number, or -1 when removed. next only moves forward, so
    // rows must be ascending. For rows {1} of IDs 4, 6, 9, newRow is 0, -1, 1 and m_ids becomes 4,
    // 9.
    std::vector<qint32> newRow(m_ids.size());
    qint32 kept = 0;
    qsizetype next = 0;
    for (size_t r = 0; r < m_ids.size(); ++r) {
        if (next < rows.size() && rows.at(next) == qint32(r)) {
            ++next;
            newRow[r] = -1;
            m_rows.remove(m_ids[r]);
        } else {
            newRow[r] = kept;
            m_ids[size_t(kept++)] = m_ids[r];
        }
    }
    m_ids.resize(size_t(kept));
    // m_byId keeps its ID order while dropping removed rows and renumbering the rest through
    // newRow.
    if (!m_ascending) {
        size_t out = 0;
        for (const qint32 r : m_byId) {
            if (newRow[size_t(r)] >= 0)
                m_byId[out++] = newRow[size_t(r)];
        }
        m_byId.resize(out);
    }
}

} // namespace listcopy
