/*
 * Loads every row of one SQL query into memory and lets a caller browse, filter, edit and write
 * back those rows. load prepares the statement and records each column's name, declared type and
 * source column. When all rows come from one table, load prepares the query again with the rowid
 * put in front, so later updates and inserts can reach that table. Cells sit row after row in one
 * flat list. A filter text is parsed by FilterParser into a tree of comparisons, bound to column
 * indexes, and tested on each row to build the view of row numbers that the cursor position moves
 * over.
 */
#include "platform/Recordset.h"

#include "platform/DatabaseDetail.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

namespace platform {

namespace detail {

// A parsed filter expression: either a comparison or an AND / OR of two expressions.
struct FilterNode {
    enum class Kind { And, Or, Compare };
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    enum class ValueKind { Number, Text, Bool, Null };
    // Compare nodes use field, column, op and one value; And and Or nodes use only left and right.
    Kind kind = Kind::Compare;
    std::shared_ptr<FilterNode> left, right;
    QString field;
    // Set by resolveColumns from field; it is -1 until then.
    int column = -1;
    Op op = Op::Eq;
    // Tells which of number, boolean or text holds the value; Null uses none of them.
    ValueKind valueKind = ValueKind::Null;
    double number = 0;
    bool boolean = false;
    QString text;
};

} // namespace detail

namespace {

using detail::FilterNode;
// The rowid of a row added by addNew that is not yet inserted; update checks for it to choose
// INSERT over UPDATE.
constexpr qint64 kNewRow = std::numeric_limits<qint64>::min();

// Filters are a handful of clauses; far beyond that the expression is refused before its tree gets
// deep enough for the recursive walks to exhaust the stack.
constexpr int kMaxFilterDepth = 100;    // nested parentheses
constexpr int kMaxFilterClauses = 1000; // comparisons

// Recursive descent parser in which OR binds looser than AND, and each operand is a parenthesised
// expression or a single comparison. Every failure returns null up the chain, and only the first
// message is kept.
class FilterParser {
public:
    explicit FilterParser(const QString& text) : m_s(text) {}

    // After parseOr, anything other than blanks left over is an error: "a=1 b=2" parses "a=1" and
    // then fails at "b=2".
    std::shared_ptr<FilterNode> parse(QString* error) {
        auto node = parseOr();
        skipSpace();
        if (node && m_pos < m_s.size())
            node = failed(QStringLiteral("unexpected text at ") + m_s.mid(m_pos, 40));
        if (!node && error)
            *error = m_error;
        return node;
    }

private:
    // Only the first message is kept, so the innermost cause survives the nulls that the callers
    // above return.
    std::shared_ptr<FilterNode> failed(const QString& message) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("invalid filter: ") + message;
        return nullptr;
    }
    void skipSpace() {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Matches the word case-insensitively only when no letter, digit or underscore follows it, so
    // "ORDER" is not read as OR followed by "DER". On a mismatch the position still stays past the
    // skipped blanks.
    bool keyword(const char* word) {
        skipSpace();
        const QLatin1String w(word);
        if (m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int after = m_pos + int(w.size());
        if (after < m_s.size() && (m_s.at(after).isLetterOrNumber() || m_s.at(after) == u'_'))
            return false;
        m_pos = after;
        return true;
    }
    std::shared_ptr<FilterNode> combine(FilterNode::Kind kind, std::shared_ptr<FilterNode> l,
                                        std::shared_ptr<FilterNode> r) {
        auto node = std::make_shared<FilterNode>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }
    // operand (word operand)..., grouped from the left.
    std::shared_ptr<FilterNode> parseChain(FilterNode::Kind kind, const char* word,
                                           std::shared_ptr<FilterNode> (FilterParser::*operand)()) {
        auto node = (this->*operand)();
        while (node && keyword(word)) {
            auto right = (this->*operand)();
            // A missing operand after AND or OR fails the whole chain; the operand's own parse has
            // already set the message.
            if (!right)
                return nullptr;
            node = combine(kind, node, right);
        }
        return node;
    }
    std::shared_ptr<FilterNode> parseOr() { return parseChain(FilterNode::Kind::Or, "OR", &FilterParser::parseAnd); }
    std::shared_ptr<FilterNode> parseAnd() {
        return parseChain(FilterNode::Kind::And, "AND", &FilterParser::parsePrimary);
    }
    std::shared_ptr<FilterNode> parsePrimary() {
        skipSpace();
        if (m_pos < m_s.size() && m_s.at(m_pos) == u'(') {
            // m_depth counts open parentheses; it is decreased again when parseOr returns, whether
            // or not that parse succeeded.
            if (++m_depth > kMaxFilterDepth)
                return failed(QStringLiteral("parentheses nested too deeply"));
            ++m_pos;
            auto node = parseOr();
            --m_depth;
            skipSpace();
            if (!node)
                return nullptr;
            if (m_pos >= m_s.size() || m_s.at(m_pos) != u')')
                return failed(QStringLiteral("missing )"));
            ++m_pos;
            return node;
        }
        return parseComparison();
    }
    std::shared_ptr<FilterNode> parseComparison() {
        // The count covers every comparison attempted in the whole text, not one nesting level.
        if (++m_clauses > kMaxFilterClauses)
            return failed(QStringLiteral("too many clauses"));
        auto node = std::make_shared<FilterNode>();
        skipSpace();
        // A bracketed name may hold any character except "]", blanks included; a bare name is
        // letters, digits and underscores only.
        if (m_pos < m_s.size() && m_s.at(m_pos) == u'[') {
            const int close = m_s.indexOf(u']', m_pos);
            if (close < 0)
                return failed(QStringLiteral("missing ]"));
            node->field = m_s.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
        } else {
            const int start = m_pos;
            while (m_pos < m_s.size() && (m_s.at(m_pos).isLetterOrNumber() || m_s.at(m_pos) == u'_'))
                ++m_pos;
            node->field = m_s.mid(start, m_pos - start);
        }
        if (node->field.isEmpty())
            return failed(QStringLiteral("field name expected"));
        skipSpace();
        // Two-character operators are tried before their one-character prefixes, so "<=" is not
        // read as "<" followed by "=".
        const QString rest = m_s.mid(m_pos, 2);
        if (rest.startsWith(QLatin1String("<="))) {
            node->op = FilterNode::Op::Le, m_pos += 2;
        } else if (rest.startsWith(QLatin1String(">="))) {
            node->op = FilterNode::Op::Ge, m_pos += 2;
        } else if (rest.startsWith(QLatin1String("<>"))) {
            node->op = FilterNode::Op::Ne, m_pos += 2;
        } else if (rest.startsWith(u'<')) {
            node->op = FilterNode::Op::Lt, m_pos += 1;
        } else if (rest.startsWith(u'>')) {
            node->op = FilterNode::Op::Gt, m_pos += 1;
        } else if (rest.startsWith(u'=')) {
            node->op = FilterNode::Op::Eq, m_pos += 1;
        } else if (keyword("LIKE")) {
            node->op = FilterNode::Op::Like;
        } else {
            return failed(QStringLiteral("operator expected after ") + node->field);
        }
        skipSpace();
        if (m_pos >= m_s.size())
            return failed(QStringLiteral("value expected"));
        const QChar c = m_s.at(m_pos);
        // Text is delimited by quotes or by # signs. Inside quotes a doubled quote stands for one,
        // so 'it''s' gives it's; # text has no escape.
        if (c == u'\'' || c == u'#') {
            QString text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size())
                    return failed(QStringLiteral("unterminated text"));
                if (m_s.at(m_pos) == c) {
                    if (c == u'\'' && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == u'\'') {
                        text += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                text += m_s.at(m_pos++);
            }
            node->valueKind = FilterNode::ValueKind::Text;
            node->text = text;
        } else if (keyword("TRUE")) {
            node->valueKind = FilterNode::ValueKind::Bool;
            node->boolean = true;
        } else if (keyword("FALSE")) {
            node->valueKind = FilterNode::ValueKind::Bool;
            node->boolean = false;
        } else if (keyword("NULL")) {
            node->valueKind = FilterNode::ValueKind::Null;
        } else {
            const int start = m_pos;
            if (m_s.at(m_pos) == u'-' || m_s.at(m_pos) == u'+')
                ++m_pos;
            while (m_pos < m_s.size() && (m_s.at(m_pos).isDigit() || m_s.at(m_pos) == u'.'))
                ++m_pos;
            bool ok = false;
            node->number = m_s.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                return failed(QStringLiteral("value expected at ") + m_s.mid(start, 40));
            node->valueKind = FilterNode::ValueKind::Number;
        }
        if (node->op == FilterNode::Op::Like && node->valueKind != FilterNode::ValueKind::Text)
            return failed(QStringLiteral("LIKE needs a text value"));
        return node;
    }

    // m_pos is the read position in m_s; m_depth and m_clauses are the counts checked against the
    // two limits.
    QString m_s;
    int m_pos = 0;
    int m_depth = 0;
    int m_clauses = 0;
    QString m_error;
};

// Binds each comparison to a column by its lower-cased field name, because load stores the keys of
// m_columnIndex in lower case. The first unknown field stops the walk and puts its name in error.
bool resolveColumns(FilterNode& node, const QHash<QString, int>& index, QString* error) {
    if (node.kind != FilterNode::Kind::Compare)
        return resolveColumns(*node.left, index, error) && resolveColumns(*node.right, index, error);
    node.column = index.value(node.field.toLower(), -1);
    if (node.column < 0) {
        *error = QStringLiteral("invalid filter: unknown field ") + node.field;
        return false;
    }
    return true;
}

// Case-insensitive match with * and % standing for any run of characters.
bool wildcardMatch(QStringView text, QStringView pattern) {
    // Greedy matching with backtracking: starP and starT remember the last wildcard and the text
    // position it began at. On a mismatch the wildcard takes one more character and matching
    // resumes after it. For "a*c" against "abbc" the star matches nothing, then "b", then "bb",
    // and after that "c" matches.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p].toCaseFolded() == text[t].toCaseFolded()) {
            ++p, ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing wildcards match the empty rest of the text.
    while (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%'))
        ++p;
    return p == pattern.size();
}

// Like is never decided here, because matches handles it before calling; for text, the result of
// QString::compare is passed in and compared with 0.
template <typename T> bool compareWith(FilterNode::Op op, const T& a, const T& b) {
    switch (op) {
    case FilterNode::Op::Eq:
        return a == b;
    case FilterNode::Op::Ne:
        return a != b;
    case FilterNode::Op::Lt:
        return a < b;
    case FilterNode::Op::Gt:
        return a > b;
    case FilterNode::Op::Le:
        return a <= b;
    case FilterNode::Op::Ge:
        return a >= b;
    case FilterNode::Op::Like:
        return false;
    }
    return false;
}

// A cell as a number for the filter; NaN when it is NULL or not a number. Stamps are digit texts,
// so those take a short path.
double numberOf(const QVariant& cell) {
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    if (!cell.isValid() || cell.isNull())
        return kNotANumber;
    switch (cell.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    // A Bool cell counts as 0 or 1.
    case QMetaType::Bool:
        return double(cell.toLongLong());
    case QMetaType::QString:
        break;
    default: {
        bool ok = false;
        const double d = cell.toDouble(&ok);
        return ok ? d : kNotANumber;
    }
    }
    const QString text = cell.toString();
    const QStringView view = QStringView(text).trimmed();
    if (!view.isEmpty() && view.size() <= 18) {
        qint64 value = 0;
        bool digits = true;
        for (QChar c : view) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return double(value);
    }
    bool ok = false;
    const double d = view.toDouble(&ok);
    return ok ? d : kNotANumber;
}

// at receives the position just past the SELECT keyword, which is where load inserts the rowid
// column.
bool startsWithSelect(const QString& sql, int* at) {
    static const QRegularExpression re(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return false;
    *at = int(m.capturedEnd());
    return true;
}

// In queries with grouping, set operations, DISTINCT or joins a result row does not stand for one
// table row, so no rowid is added to them.
bool looksSingleTable(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\\b(GROUP\\s+BY|UNION|INTERSECT|EXCEPT|DISTINCT|JOIN)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (re.match(sql).hasMatch())
        return false;
    // The rowid goes in front of the columns, which would shift an ORDER BY column number.
    static const QRegularExpression orderByNumber(QStringLiteral("\\bORDER\\s+BY\\s+(?:[^;]*,\\s*)?\\d+\\b"),
                                                  QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::DotMatchesEverythingOption);
    return !orderByNumber.match(sql).hasMatch();
}

} // namespace

Recordset::Recordset() = default;

bool Recordset::fail(const QString& message) {
    m_error = message;
    return false;
}

// Assigning a fresh object drops the connection, the rows, the filter and the error all at once.
void Recordset::close() {
    *this = Recordset();
}

// The recordset is returned even when load fails; its error text and invalid state then tell the
// caller.
Recordset Recordset::open(const std::shared_ptr<detail::Connection>& conn, const QString& sql,
                          const QVector<QVariant>& params) {
    Recordset rs;
    rs.m_conn = conn;
    rs.m_sql = sql;
    rs.m_params = params;
    rs.load();
    return rs;
}

// Clears everything except the connection, SQL, parameters and filter, so that requery can call it
// again.
bool Recordset::load() {
    m_valid = false;
    m_values.clear();
    m_rowIds.clear();
    m_dirty.clear();
    m_columns.clear();
    m_columnIndex.clear();
    m_table.clear();
    m_sourceTable.clear();
    m_view.clear();
    invalidateCaches();
    m_pos = 0;
    if (!m_conn || !m_conn->db)
        return fail(QStringLiteral("no database is open"));
    if (detail::holdsNul(m_sql))
        return fail(detail::nulRefused());
    sqlite3* db = m_conn->db;

    // Any statement left after a failed prepare is finalized, so a caller owns a statement only
    // when this returns true.
    auto prepare = [db](const QString& text, sqlite3_stmt** stmt) {
        const QByteArray bytes = text.toUtf8();
        *stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db, bytes.constData(), int(bytes.size()), stmt, nullptr);
        if (rc != SQLITE_OK && *stmt) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        return rc == SQLITE_OK && *stmt;
    };

    sqlite3_stmt* stmt = nullptr;
    if (!prepare(m_sql, &stmt))
        return fail(detail::failureText(*m_conn));
    // A statement without result columns, such as an INSERT, has nothing to browse.
    const int columnCount = sqlite3_column_count(stmt);
    if (columnCount == 0) {
        sqlite3_finalize(stmt);
        return fail(QStringLiteral("the statement returns no columns"));
    }

    QSet<QString> tables;
    QString databaseName;
    for (int i = 0; i < columnCount; ++i) {
        Column col;
        col.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        col.declType = QString::fromUtf8(sqlite3_column_decltype(stmt, i));
        // The table name is null for expressions and computed columns, so those columns get no
        // origin, and setValue refuses them.
        if (const char* table = sqlite3_column_table_name(stmt, i)) {
            tables.insert(QString::fromUtf8(table));
            col.origin = QString::fromUtf8(sqlite3_column_origin_name(stmt, i));
            databaseName = QString::fromUtf8(sqlite3_column_database_name(stmt, i));
        }
        m_columns.append(col);
        m_columnIndex.insert(col.name.toLower(), i);
    }
    // Primary-key flags are looked up only when all columns that have a source share one table;
    // databaseName is taken from the last such column.
    if (tables.size() == 1) {
        m_sourceTable = *tables.begin();
        for (Column& col : m_columns) {
            if (col.origin.isEmpty())
                continue;
            int primaryKey = 0;
            if (sqlite3_table_column_metadata(db, databaseName.toUtf8().constData(), m_sourceTable.toUtf8().constData(),
                                              col.origin.toUtf8().constData(), nullptr, nullptr, nullptr, &primaryKey,
                                              nullptr) == SQLITE_OK)
                col.primaryKey = primaryKey != 0;
        }
    }

    // Updatable when the rows come from one table: read the rowid beside them.
    int offset = 0;
    int selectEnd = 0;
    // The rowid is added only when all three tests pass. "SELECT a, b FROM t" becomes "SELECT
    // _rowid_ AS [__rowid__], a, b FROM t".
    if (!m_sourceTable.isEmpty() && looksSingleTable(m_sql) && startsWithSelect(m_sql, &selectEnd)) {
        const QString withRowId =
            m_sql.left(selectEnd) + QStringLiteral(" _rowid_ AS [__rowid__],") + m_sql.mid(selectEnd);
        sqlite3_stmt* stmt2 = nullptr;
        if (prepare(withRowId, &stmt2)) {
            const char* table = sqlite3_column_table_name(stmt2, 0);
            // The rewritten statement is kept only if it gained exactly one column and that first
            // column comes from the same table. Otherwise the original stays and m_table stays
            // empty.
            if (sqlite3_column_count(stmt2) == columnCount + 1 && table && m_sourceTable == QString::fromUtf8(table)) {
                sqlite3_finalize(stmt);
                stmt = stmt2;
                offset = 1;
                m_table = m_sourceTable;
            } else {
                sqlite3_finalize(stmt2);
            }
        }
    }

    const int paramCount = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < paramCount; ++i) {
        // Parameters beyond those given are bound from an empty QVariant.
        const int rc = detail::bindValue(stmt, i + 1, i < m_params.size() ? m_params.at(i) : QVariant());
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return fail(QString::fromUtf8(sqlite3_errstr(rc)));
        }
    }

    int rc;
    // With offset 1 the rowid is column 0 and the data starts at column 1, so m_values never holds
    // the rowid.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (offset)
            m_rowIds.append(sqlite3_column_int64(stmt, 0));
        for (int i = 0; i < columnCount; ++i)
            m_values.append(detail::columnValue(stmt, i + offset));
    }
    sqlite3_finalize(stmt);
    // A step error discards all rows read so far, and m_valid stays false.
    if (rc != SQLITE_DONE) {
        m_values.clear();
        m_rowIds.clear();
        return fail(detail::failureText(*m_conn));
    }
    m_valid = true;
    m_error.clear();
    // A filter set before a requery is parsed again against the new rows and columns. The old tree
    // is dropped first, because its column indexes may no longer fit. If the text no longer
    // parses, setFilter records an error and the recordset is left unfiltered.
    if (m_filter) {
        const QString filterText = m_filterText;
        m_filter.reset();
        m_filterText.clear();
        setFilter(filterText);
    }
    return true;
}

// With a filter, the view holds the matching row numbers. Without one, every stored row is
// visible: 12 values over 3 columns gives 4 rows.
int Recordset::viewSize() const {
    if (m_filter)
        return int(m_view.size());
    return m_columns.isEmpty() ? 0 : int(m_values.size() / m_columns.size());
}

int Recordset::rowAt(int viewPosition) const {
    if (viewPosition < 0 || viewPosition >= viewSize())
        return -1;
    return m_filter ? m_view.at(viewPosition) : viewPosition;
}

qint32 Recordset::recordCount() const {
    return m_valid ? viewSize() : 0;
}

// m_pos can reach viewSize through moveNext or -1 through movePrevious, which is how eof and bof
// become true.
bool Recordset::eof() const {
    return !m_valid || m_pos >= viewSize();
}

bool Recordset::bof() const {
    return !m_valid || m_pos < 0 || viewSize() == 0;
}

bool Recordset::moveFirst() {
    if (!m_valid)
        return fail(QStringLiteral("the recordset is not open"));
    m_pos = 0;
    return true;
}

bool Recordset::moveLast() {
    if (!m_valid)
        return fail(QStringLiteral("the recordset is not open"));
    // An empty view leaves the position at 0, which eof reports as past the end.
    m_pos = viewSize() == 0 ? 0 : viewSize() - 1;
    return true;
}

bool Recordset::moveNext() {
    if (!m_valid || m_pos >= viewSize())
        return fail(QStringLiteral("there is no next row"));
    ++m_pos;
    return true;
}

bool Recordset::movePrevious() {
    if (!m_valid || m_pos < 0 || viewSize() == 0)
        return fail(QStringLiteral("there is no previous row"));
    --m_pos;
    return true;
}

// Positions are 1-based, and 0 means currentRow found no row.
qint32 Recordset::absolutePosition() const {
    return currentRow() < 0 ? 0 : m_pos + 1;
}

// Position 1 is the first row of the current view, not of the stored rows.
bool Recordset::setAbsolutePosition(qint32 position) {
    if (!m_valid || position < 1 || position > viewSize())
        return fail(QStringLiteral("no such position"));
    m_pos = position - 1;
    return true;
}

QString Recordset::fieldName(int index) const {
    return index >= 0 && index < m_columns.size() ? m_columns.at(index).name : QString();
}

QStringList Recordset::fieldNames() const {
    QStringList names;
    for (const Column& col : m_columns)
        names << col.name;
    return names;
}

// Names are looked up lower-cased, so field names ignore case; for two columns with the same name
// the later one wins, because load inserts them in order.
int Recordset::fieldIndex(const QString& name) const {
    return m_columnIndex.value(name.toLower(), -1);
}

QString Recordset::declaredType(int index) const {
    return index >= 0 && index < m_columns.size() ? m_columns.at(index).declType : QString();
}

bool Recordset::isPrimaryKey(int index) const {
    return index >= 0 && index < m_columns.size() && m_columns.at(index).primaryKey;
}

// A cell is found at row times column count plus index; with 3 columns, row 2 index 1 is
// m_values[7].
QVariant Recordset::value(int index, bool* ok) const {
    const int row = currentRow();
    const bool valid = m_valid && row >= 0 && index >= 0 && index < m_columns.size();
    if (ok)
        *ok = valid;
    return valid ? m_values.at(row * m_columns.size() + index) : QVariant();
}

QVariant Recordset::value(const QString& name, bool* ok) const {
    return value(fieldIndex(name), ok);
}

bool Recordset::setValue(int index, const QVariant& value) {
    const int row = currentRow();
    if (!m_valid || row < 0)
        return fail(QStringLiteral("there is no current row"));
    if (index < 0 || index >= m_columns.size())
        return fail(QStringLiteral("no such field"));
    if (!isUpdatable() || m_columns.at(index).origin.isEmpty())
        return fail(QStringLiteral("the field cannot be written back: ") + m_columns.at(index).name);
    // Only the copy in memory changes until update. The row's dirty flags, sized to the column
    // count on first use, record which columns update must write.
    m_values[row * m_columns.size() + index] = value;
    QVector<bool>& dirty = m_dirty[row];
    if (dirty.isEmpty())
        dirty.resize(m_columns.size());
    dirty[index] = true;
    // This column's cached numbers are dropped, so a later filter sees the new value.
    m_numberCache.remove(index);
    return true;
}

bool Recordset::setValue(const QString& name, const QVariant& value) {
    const int index = fieldIndex(name);
    if (index < 0)
        return fail(QStringLiteral("no such field: ") + name);
    return setValue(index, value);
}

bool Recordset::addNew() {
    if (!m_valid)
        return fail(QStringLiteral("the recordset is not open"));
    if (!isUpdatable())
        return fail(QStringLiteral("the recordset cannot be written back"));
    // In an updatable recordset every stored row has a rowid, so their count is the index of the
    // new row.
    const int row = int(m_rowIds.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_values.append(QVariant());
    m_rowIds.append(kNewRow);
    m_dirty[row] = QVector<bool>(m_columns.size());
    invalidateCaches();
    // The new row joins the filtered view even when its empty cells would not match the filter,
    // and it becomes the current position.
    if (m_filter)
        m_view.append(row);
    m_pos = viewSize() - 1;
    return true;
}

// After an insert, reads the stored row back by its new rowid so that values filled in by the
// database replace the empty cells. Columns without a source keep their cells, and if no row is
// found the cells stay unchanged while the call still returns true.
bool Recordset::readRowBack(int row) {
    QStringList names;
    QVector<int> indexes;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_columns.at(i).origin.isEmpty()) {
            names << detail::quoteIdentifier(m_columns.at(i).origin);
            indexes << i;
        }
    }
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_=?")
                               .arg(names.join(u','), detail::quoteIdentifier(m_table))
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_conn->db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        if (stmt)
            sqlite3_finalize(stmt);
        return fail(detail::failureText(*m_conn));
    }
    // The rowid is the one parameter in the WHERE clause.
    sqlite3_bind_int64(stmt, 1, m_rowIds.at(row));
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int j = 0; j < indexes.size(); ++j)
            m_values[row * m_columns.size() + indexes.at(j)] = detail::columnValue(stmt, j);
    }
    sqlite3_finalize(stmt);
    return true;
}

// Writes only the dirty columns of the current row. A new row with none of them set becomes INSERT
// ... DEFAULT VALUES; a stored row with none needs no statement at all.
bool Recordset::update() {
    const int row = currentRow();
    if (!m_valid || row < 0)
        return fail(QStringLiteral("there is no current row"));
    if (!isUpdatable())
        return fail(QStringLiteral("the recordset cannot be written back"));
    if (!m_conn || !m_conn->db)
        return fail(QStringLiteral("no database is open"));
    m_conn->diskFull = false;
    const bool isNew = m_rowIds.at(row) == kNewRow;
    const QVector<bool> dirty = m_dirty.value(row);
    QStringList columns;
    QVector<QVariant> values;
    for (int i = 0; i < dirty.size(); ++i) {
        if (dirty.at(i)) {
            columns << detail::quoteIdentifier(m_columns.at(i).origin);
            values << m_values.at(row * m_columns.size() + i);
        }
    }
    if (!isNew && columns.isEmpty())
        return true;

    QString sql;
    const QString table = detail::quoteIdentifier(m_table);
    if (isNew && columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else if (isNew) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(u','),
                       QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(u','));
    } else {
        // Joining with "=?," and adding the final "=?" gives "SET a=?,b=?" for columns a and b;
        // the rowid is bound after the values.
        sql = QStringLiteral("UPDATE %1 SET %2=? WHERE _rowid_=?").arg(table, columns.join(QStringLiteral("=?,")));
    }
    const QByteArray bytes = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_conn->db, bytes.constData(), int(bytes.size()), &stmt, nullptr) != SQLITE_OK) {
        if (stmt)
            sqlite3_finalize(stmt);
        return fail(detail::failureText(*m_conn));
    }
    for (int i = 0; i < values.size(); ++i)
        detail::bindValue(stmt, i + 1, values.at(i));
    if (!isNew)
        sqlite3_bind_int64(stmt, int(values.size()) + 1, m_rowIds.at(row));
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return fail(detail::failureText(*m_conn));
    if (isNew) {
        // The rowid SQLite assigned replaces the placeholder, so a second update of this row
        // becomes an UPDATE.
        m_rowIds[row] = sqlite3_last_insert_rowid(m_conn->db);
        readRowBack(row);
        invalidateCaches();
    } else if (sqlite3_changes(m_conn->db) == 0) {
        return fail(QStringLiteral("the row no longer exists"));
    }
    m_dirty.remove(row);
    m_error.clear();
    return true;
}

bool Recordset::requery() {
    if (!m_conn)
        return fail(QStringLiteral("the recordset is not open"));
    return load();
}

// Against NULL, only = and <> mean anything: = NULL matches an empty cell, <> NULL matches a
// filled one, and every other operator gives false. Text compares ignoring case, and a NULL cell
// never matches a text value.
bool Recordset::matches(const FilterNode& node, int row) const {
    switch (node.kind) {
    case FilterNode::Kind::And:
        return matches(*node.left, row) && matches(*node.right, row);
    case FilterNode::Kind::Or:
        return matches(*node.left, row) || matches(*node.right, row);
    case FilterNode::Kind::Compare:
        break;
    }
    const QVariant& v = m_values.at(row * m_columns.size() + node.column);
    const bool isNull = !v.isValid() || v.isNull();
    switch (node.valueKind) {
    case FilterNode::ValueKind::Null:
        return node.op == FilterNode::Op::Eq ? isNull : node.op == FilterNode::Op::Ne ? !isNull : false;
    case FilterNode::ValueKind::Text:
        if (isNull)
            return false;
        if (node.op == FilterNode::Op::Like)
            return wildcardMatch(v.toString(), node.text);
        return compareWith(node.op, QString::compare(v.toString(), node.text, Qt::CaseInsensitive), 0);
    case FilterNode::ValueKind::Number:
    case FilterNode::ValueKind::Bool:
        break;
    }
    // Each column's cells are converted to numbers once, on first use, for all rows. setValue
    // drops the column's entry, and addNew and update call invalidateCaches.
    QVector<double>& numbers = m_numberCache[node.column];
    if (numbers.isEmpty()) {
        const int rows = m_columns.isEmpty() ? 0 : int(m_values.size() / m_columns.size());
        numbers.resize(rows);
        for (int r = 0; r < rows; ++r) {
            const QVariant& cell = m_values.at(r * m_columns.size() + node.column);
            numbers[r] = numberOf(cell);
        }
    }
    const double d = numbers.at(row);
    if (std::isnan(d))
        return false;
    // For = and <>, a nonzero number counts as true. The ordering operators compare the number
    // with -1 for TRUE and 0 for FALSE, so 5 > FALSE holds.
    if (node.valueKind == FilterNode::ValueKind::Bool) {
        const bool b = d != 0;
        if (node.op == FilterNode::Op::Eq)
            return b == node.boolean;
        if (node.op == FilterNode::Op::Ne)
            return b != node.boolean;
        return compareWith(node.op, d, node.boolean ? -1.0 : 0.0);
    }
    return compareWith(node.op, d, node.number);
}

bool Recordset::setFilter(const QString& filter) {
    if (!m_valid)
        return fail(QStringLiteral("the recordset is not open"));
    const QString text = filter.trimmed();
    // An empty text or "0" removes the filter and shows every row again.
    if (text.isEmpty() || text == QLatin1String("0")) {
        m_filter.reset();
        m_filterText.clear();
        m_view.clear();
        m_pos = 0;
        return true;
    }
    QString error;
    auto node = FilterParser(text).parse(&error);
    if (!node || !resolveColumns(*node, m_columnIndex, &error))
        return fail(error);
    const int rows = m_columns.isEmpty() ? 0 : int(m_values.size() / m_columns.size());
    QVector<int> view;
    for (int r = 0; r < rows; ++r) {
        if (matches(*node, r))
            view.append(r);
    }
    // The tree, text and view are replaced only after a successful parse and scan, so a failed
    // filter leaves the previous one in place; the text is stored untrimmed.
    m_filter = node;
    m_filterText = filter;
    m_view = view;
    m_pos = 0;
    return true;
}

// Searches the current view from its start, not from the cursor. When nothing matches or the
// criteria fail, the position goes past the end, so eof becomes true.
bool Recordset::findFirst(const QString& criteria) {
    if (!m_valid)
        return fail(QStringLiteral("the recordset is not open"));
    QString error;
    auto node = FilterParser(criteria).parse(&error);
    if (!node || !resolveColumns(*node, m_columnIndex, &error)) {
        m_pos = viewSize();
        return fail(error);
    }
    for (int p = 0; p < viewSize(); ++p) {
        if (matches(*node, rowAt(p))) {
            m_pos = p;
            return true;
        }
    }
    m_pos = viewSize();
    return false;
}

} // namespace platform
