#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform {
class Recordset;
}

namespace listcopy {
class Model;
}

// The private copy of the rows a list shows (its ListRS): the rows of one load in list order and a
// current row. The list scrolls, finds, changes and deletes rows here; the card database is never
// written. Two kinds of load:
//
// - loadRows: card sets and languages (a few hundred rows). Every column of the source is copied;
//   the rows stand in the order of orderColumn (nulls first, then numbers, then texts; ties in the
//   order the rows were added), at the load and again at each requery().
// - loadCards: any number of cards. From a SELECT on the card database only the IDs are read at the
//   load, in the statement's own order; the shown columns ID, CardSetID, Card_Front_Plain_Text,
//   SuspendedCard and others are read from the card database by ID when a row is first asked for,
//   pageSize() rows at a time, and kept. From a platform::Recordset those columns are taken from
//   it. A card that has gone from the database keeps what was last read of it (null columns, an
//   empty caption, if it was never read). Rows keep the order of the load; added rows come last.
//
// Columns written through addRow / setValue win over the card database: a column the list wrote is
// never read again. A row added with addRow holds only what the list writes into it.
//
// A load that fails (bad SQL, no open card database, a source without an ID column, IDs that are
// not whole 32-bit numbers or not unique) leaves an empty copy: isLoaded() false, error() says why.
// Nothing throws.
//
// Typical use:
//     ListRecordset rs;
//     if (!rs.loadCards(QStringLiteral("SELECT ID,CardSetID,... FROM [Table1] WHERE CardSetID=4 ORDER BY ID ASC")))
//         qWarning() << rs.error();
//     for (rs.setAbsolutePosition(top); !rs.eof() && shown < rows; rs.moveNext(), ++shown)
//         row[shown]->setCaption(rs.value(QStringLiteral("Card_Front_Plain_Text")).toString());
class ListRecordset {
public:
    ListRecordset();
    ~ListRecordset();
    ListRecordset(const ListRecordset&) = delete;
    ListRecordset& operator=(const ListRecordset&) = delete;

    // Card sets or languages: the rows of select on the card database, or of source.
    bool loadRows(const QString& select, const QString& orderColumn);
    bool loadRows(const platform::Recordset& source, const QString& orderColumn);
    // Cards: the IDs of select on the card database in its order, or the rows of source.
    bool loadCards(const QString& select);
    bool loadCards(const platform::Recordset& source);
    // Releases the rows (as before the first load).
    void clear();

    bool isLoaded() const;
    // Why the last load failed; empty after a successful one.
    QString error() const { return m_error; }

    qint32 recordCount() const;
    // No current row: past the last row, or no rows.
    bool eof() const;
    void moveFirst();
    void moveNext();
    void moveLast();
    // 1-based position of the current row; 0 when there is none.
    qint32 absolutePosition() const;
    // Positions below 1 are taken as 1; a position past the last row gives eof().
    void setAbsolutePosition(qint32 position);
    // Makes the row with this ID current; false (and eof()) when there is none.
    bool findId(qint64 id);

    // A column of the current row by name (letter case ignored). Null, and *ok false, when there is
    // no current row or no such column.
    QVariant value(const QString& column, bool* ok = nullptr);
    // The current row's ID; -1 when there is no current row.
    qint64 currentId() const;
    // Changes a column of the current row (not ID); false when there is no current row or column.
    bool setValue(const QString& column, const QVariant& value);
    // Appends a row with this ID, its other columns null, and makes it current. False when the ID
    // is already in the copy or nothing is loaded.
    bool addRow(qint64 id);
    // Deletes the row with this ID; false when there is none. The first row becomes current.
    bool deleteId(qint64 id);
    // Deletes the rows whose IDs these texts give, all or nothing: when one text is not a whole
    // number, nothing is deleted and the result is false. IDs not in the copy are passed over.
    // The first row becomes current.
    bool deleteIds(const QStringList& ids);
    // The copy's own order again (see above), then the first row is current.
    void requery();

    // Card copies: rows read together when a row not yet read is asked for (default 50).
    qint32 pageSize() const { return m_pageSize; }
    void setPageSize(qint32 rows);

private:
    bool finishLoad(std::unique_ptr<listcopy::Model> model, const QString& error);

    std::unique_ptr<listcopy::Model> m_model;
    QString m_error;
    qint32 m_pos = 0; // 0-based; == recordCount() at eof
    qint32 m_pageSize = 50;
};
