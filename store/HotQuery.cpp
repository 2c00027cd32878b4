/*
 * Keeps one program-wide map from a connection object and SQL text to a prepared statement. A read
 * first runs the kept statement. When binding or running it fails and the connection is still
 * open, the read prepares the statement again and runs it once more. Execute prepares again only a
 * statement that is already unusable, and it runs only once. ReadBatch opens and ends one
 * transaction around a group of calls.
 */
#include "store/HotQuery.h"

#include <QHash>
#include <memory>

namespace HotQuery {

namespace {

// Prepared statements kept per connection and SQL text. A statement of a connection that was
// closed fails and is prepared again on the connection that is open now.
struct CacheKey {
    // Compared by the object's address, so two connections to the same file get separate
    // statements.
    const platform::Database* db;
    QString sql;
    bool operator==(const CacheKey&) const = default;
};
size_t qHash(const CacheKey& key, size_t seed = 0) {
    return qHashMulti(seed, quintptr(key.db), key.sql);
}
QHash<CacheKey, std::shared_ptr<platform::Command>>& cache() {
    static QHash<CacheKey, std::shared_ptr<platform::Command>> commands;
    return commands;
}

// Returns the kept statement unless fresh is set. Otherwise it sweeps out every unusable
// statement, drops this key's entry and prepares anew. The returned pointer lives only until a
// later call removes its entry, so use it at once.
platform::Command* prepared(platform::Database& db, const QString& sql, bool fresh) {
    const CacheKey key{&db, sql};
    auto found = cache().find(key);
    if (found != cache().end() && !fresh)
        return found->get();
    // Statements of closed connections keep their file open until they are finalized.
    cache().removeIf([](const auto& entry) { return !entry.value()->isUsable(); });
    cache().remove(key);
    platform::Command cmd = db.createCommand(sql);
    if (!cmd.isValid())
        return nullptr;
    auto kept = std::make_shared<platform::Command>(std::move(cmd));
    cache().insert(key, kept);
    return kept.get();
}

// Binds positions 1 up to the statement's parameter count and drops the rest: three values for a
// two-parameter statement bind only the first two.
bool bind(platform::Command* cmd, std::initializer_list<QVariant> params) {
    const int count = cmd->parameterCount();
    int index = 1;
    for (const QVariant& value : params) {
        if (index > count)
            break;
        if (!cmd->bindValue(index++, value))
            return false;
    }
    return true;
}

bool run(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params, qint32 maxRows,
         QVector<QVariant>* values) {
    for (const bool fresh : {false, true}) {
        // Cleared on each attempt, so rows left by a failed first run do not remain.
        values->clear();
        platform::Command* cmd = prepared(db, sql, fresh);
        if (!cmd)
            return false;
        if (bind(cmd, params) && cmd->executeSelect(values, maxRows))
            return true;
        if (!db.isOpen())
            return false;
    }
    return false;
}

} // namespace

bool QueryValue(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params, QVariant* value) {
    *value = QVariant();
    QVector<QVariant> row;
    if (!run(db, sql, params, 1, &row))
        return false;
    if (!row.isEmpty())
        *value = row.first();
    return true;
}

bool QueryRows(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params,
               QVector<QVariant>* values) {
    return run(db, sql, params, -1, values);
}

bool Execute(platform::Database& db, const QString& sql, std::initializer_list<QVariant> params, qint32* changes) {
    platform::Command* cmd = prepared(db, sql, false);
    if (cmd && !cmd->isUsable())
        cmd = prepared(db, sql, true);
    if (!cmd || !bind(cmd, params) || !cmd->execute())
        return false;
    if (changes)
        *changes = db.changes();
    return true;
}

ReadBatch::ReadBatch(platform::Database& db) : m_db(db) {
    // Active only when this object began the transaction itself, so the destructor never ends a
    // transaction opened by someone else.
    m_active = db.isOpen() && !db.inTransaction() && db.beginTrans();
}

ReadBatch::~ReadBatch() {
    // A transaction that was already ended inside the batch is left alone; a commit that fails is
    // rolled back.
    if (m_active && m_db.inTransaction() && !m_db.commitTrans())
        m_db.rollbackTrans();
}

} // namespace HotQuery
