#pragma once

#include <QString>

namespace listcopy {

// A card list's SELECT rewritten to give only the ID column, so that SQLite can answer it from an
// index instead of reading every card's row.
struct IdOnlySelect {
    QString sql;           // empty: the statement is not of the simple shape below
    bool sortById = false; // its ORDER BY was "ID [ASC]" and was left out: sort the IDs instead
};

// Rewrites "SELECT <column names or *> FROM <table> [WHERE ...] [ORDER BY ...]" to
// "SELECT ID FROM <table> [WHERE ...] [ORDER BY ...]". The rows and their order stay the same as
// long as SQLite walks the same index (the caller compares the query plans). Any other shape
// (expressions or aliases in the column list, DISTINCT, joins, GROUP BY, LIMIT, compound selects,
// ORDER BY a column number, no ID column) gives an empty sql.
IdOnlySelect MakeIdOnlySelect(const QString& select);

} // namespace listcopy
