/*
 * Keeps a list's rows in a listcopy::Model and walks them with one 0-based cursor, m_pos, where
 * m_pos equal to recordCount() means there is no current row. Every load calls clear() first and
 * ends in finishLoad, so a failed load never leaves the rows of an earlier load behind. loadRows
 * builds a RowsModel and loadCards a CardsModel. Lookups, edits and deletes go to the model by row
 * index or by ID, and deleteId, deleteIds and requery put the cursor back on row 0.
 */
#include "browse/ListRecordset.h"

#include "browse/ListCards.h"
#include "browse/ListRows.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "store/CardDatabase.h"

#include <algorithm>

ListRecordset::ListRecordset() = default;
ListRecordset::~ListRecordset() = default;

bool ListRecordset::loadRows(const QString& select, const QString& orderColumn) {
    clear();
    // A statement the card database cannot open ends here with its error. An empty error text is
    // turned into the default text by finishLoad.
    const platform::Recordset source = NewDBFunctionsMod::CardDb().openRecordset(select);
    if (!source.isValid())
        return finishLoad(nullptr, source.error());
    return loadRows(source, orderColumn);
}

bool ListRecordset::loadRows(const platform::Recordset& source, const QString& orderColumn) {
    clear();
    if (!source.isValid())
        return finishLoad(nullptr,
                          source.error().isEmpty() ? QStringLiteral("the recordset is not open") : source.error());
    QString error;
    std::unique_ptr<listcopy::Model> model = listcopy::RowsModel::fromRecordset(source, orderColumn, &error);
    return finishLoad(std::move(model), error);
}

bool ListRecordset::loadCards(const QString& select) {
    clear();
    QString error;
    std::unique_ptr<listcopy::Model> model = listcopy::CardsModel::fromSelect(select, &error);
    return finishLoad(std::move(model), error);
}

bool ListRecordset::loadCards(const platform::Recordset& source) {
    clear();
    QString error;
    std::unique_ptr<listcopy::Model> model = listcopy::CardsModel::fromRecordset(source, &error);
    return finishLoad(std::move(model), error);
}

// The one place where a load sets model, error and cursor. With a model the error is emptied;
// without one an empty error becomes a fixed text, so error() is never empty after a failed load.
bool ListRecordset::finishLoad(std::unique_ptr<listcopy::Model> model, const QString& error) {
    m_model = std::move(model);
    m_error = m_model ? QString() : (error.isEmpty() ? QStringLiteral("the rows could not be read") : error);
    m_pos = 0;
    return m_model != nullptr;
}

void ListRecordset::clear() {
    m_model.reset();
    m_error.clear();
    m_pos = 0;
}

bool ListRecordset::isLoaded() const {
    return m_model != nullptr;
}

qint32 ListRecordset::recordCount() const {
    return m_model ? m_model->count() : 0;
}

bool ListRecordset::eof() const {
    return m_pos >= recordCount();
}

void ListRecordset::moveFirst() {
    m_pos = 0;
}

// Capped at recordCount(): with 3 rows, m_pos 3 stays 3, so eof() keeps holding however often
// moveNext is called.
void ListRecordset::moveNext() {
    m_pos = std::min(m_pos + 1, recordCount());
}

// With no rows this gives 0, which equals recordCount() and so is eof().
void ListRecordset::moveLast() {
    m_pos = std::max(recordCount() - 1, 0);
}

qint32 ListRecordset::absolutePosition() const {
    return eof() ? 0 : m_pos + 1;
}

// Turns the 1-based position into m_pos after clamping. With 10 rows: 0 gives row 0, 4 gives row
// 3, and 15 is clamped to 11, giving m_pos 10, which is eof.
void ListRecordset::setAbsolutePosition(qint32 position) {
    m_pos = std::clamp(position, 1, std::max(recordCount(), 0) + 1) - 1;
}

bool ListRecordset::findId(qint64 id) {
    const qint32 row = m_model ? m_model->rowOf(id) : -1;
    // An ID that is not found parks the cursor at eof rather than leaving the previous row
    // current.
    m_pos = row >= 0 ? row : recordCount();
    return row >= 0;
}

QVariant ListRecordset::value(const QString& column, bool* ok) {
    const int index = m_model && !eof() ? m_model->column(column) : -1;
    if (ok)
        *ok = index >= 0;
    // The page size goes to the model, so a card copy can read the rows it has not read yet in
    // pages.
    return index >= 0 ? m_model->value(m_pos, index, m_pageSize) : QVariant();
}

qint64 ListRecordset::currentId() const {
    return eof() ? -1 : m_model->idAt(m_pos);
}

bool ListRecordset::setValue(const QString& column, const QVariant& value) {
    if (!m_model || eof())
        return false;
    const int index = m_model->column(column);
    // The ID column is refused here as well as inside the models, so an ID never changes through
    // setValue.
    return index >= 0 && index != m_model->idColumn() && m_model->setValue(m_pos, index, value);
}

bool ListRecordset::addRow(qint64 id) {
    if (!m_model || !m_model->append(id))
        return false;
    m_pos = recordCount() - 1;
    return true;
}

bool ListRecordset::deleteId(qint64 id) {
    const qint32 row = m_model ? m_model->rowOf(id) : -1;
    if (row >= 0)
        m_model->remove({row});
    m_pos = 0;
    return row >= 0;
}

// Every text is parsed before anything is removed, so one bad text leaves the copy untouched. The
// rows are then sorted and duplicates dropped, so remove gets ascending, distinct indices: texts
// "7", " 3", "7" found at rows 4, 1, 4 give {1, 4}.
bool ListRecordset::deleteIds(const QStringList& ids) {
    if (!m_model)
        return false;
    QVector<qint32> rows;
    for (const QString& text : ids) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        const qint32 row = m_model->rowOf(id);
        if (row >= 0)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_model->remove(rows);
    m_pos = 0;
    return true;
}

void ListRecordset::requery() {
    if (m_model)
        m_model->requery();
    m_pos = 0;
}

void ListRecordset::setPageSize(qint32 rows) {
    // Sizes below 1 are taken as 1.
    m_pageSize = std::max(rows, 1);
}
