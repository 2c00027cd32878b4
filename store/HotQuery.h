#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <initializer_list>

// Queries run again and again (the next card, the status counts, today's statistics): each SQL
// text is prepared once per connection and kept, which saves most of a small query's time. A kept
// statement of a connection that was closed is prepared again on the one open now.
namespace HotQuery {

// Runs the statement with these parameters (numbered from 1; values beyond the statement's
// parameters are left out) and gives the first column of its first row in *value (null when there
// is no row). False when the statement cannot be prepared or run.
bool QueryValue(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params, QVariant* value);
// All rows, row after row, each the statement's column count of values; false on failure.
bool QueryRows(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params,
               QVector<QVariant>* values);
// Runs a write (UPDATE, INSERT) once with these parameters; *changes (when given) gets the rows it
// changed. Unlike the reads it is never run a second time after a failure: a write that failed may
// have ended the caller's transaction, and a second run would then commit on its own.
bool Execute(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params,
             qint32* changes = nullptr);

// Runs a group of reads in one read transaction, so that the database file is locked and checked
// once for the group instead of once a statement (that check costs more than a small query).
// Does nothing while the connection already has a transaction open (a card save that let window
// events run): the reads then run inside that one, as they would anyway.
class ReadBatch {
public:
    explicit ReadBatch(platform::Database& db);
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

private:
    platform::Database& m_db;
    bool m_active = false;
};

} // namespace HotQuery
