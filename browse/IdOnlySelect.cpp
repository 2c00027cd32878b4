/*
 * Rewrites a simple SELECT into one that returns only ID. It splits the statement into top-level
 * tokens and checks their sequence against the accepted shape. tokenize turns quoted names,
 * strings, words and whole parenthesised groups into tokens and skips comments, and the small
 * predicates classify tokens. MakeIdOnlySelect walks the column list, the FROM table and the tail,
 * then keeps the source text from the table name to the end. It drops an ORDER BY ID when sorting
 * the IDs can replace it.
 */
#include "browse/IdOnlySelect.h"

#include <QVector>

namespace listcopy {

namespace {

// One top-level token; begin and end index the source string, so the rewrite can copy the original
// text between tokens untouched.
struct Token {
    enum Kind { Word, Name, Text, Group, Other };
    Kind kind = Other;
    qsizetype begin = 0;
    qsizetype end = 0;
    QString word; // Word: upper case; Name: the identifier without its quotes
};

// $ counts as a word character, so a name such as a$b stays one Word token.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The top-level tokens of a statement; a parenthesised part is one Group token. False when a quote,
// bracket, comment or parenthesis is left open.
bool tokenize(const QString& s, QVector<Token>* tokens) {
    // i is shared with skipQuoted, which moves it past the closing quote.
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Starts on the opening quote. A doubled closing quote ('' or "" or ``) is an escaped one and
    // stays inside, but ]] is not, so [a]]b] ends at the first ]. Returns false when the text runs
    // out first.
    auto skipQuoted = [&](QChar close) {
        for (++i; i < n; ++i) {
            if (s.at(i) == close) {
                if (close != u']' && i + 1 < n && s.at(i + 1) == close) {
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
        }
        return false;
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A -- comment runs to the newline, which is then skipped as whitespace; with no newline
        // it ends the statement.
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                return false;
            i = close + 2;
            continue;
        }
        Token t;
        t.begin = i;
        if (c == u'\'') {
            t.kind = Token::Text;
            if (!skipQuoted(u'\''))
                return false;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            t.kind = Token::Name;
            if (!skipQuoted(c == u'[' ? QChar(u']') : c))
                return false;
            // The word is the text between the outer quotes; an escaped doubled quote inside stays
            // doubled.
            t.word = s.mid(t.begin + 1, i - t.begin - 2);
        } else if (c == u'(') {
            t.kind = Token::Group;
            int depth = 0;
            while (i < n) {
                const QChar d = s.at(i);
                if (d == u'\'' || d == u'"' || d == u'`' || d == u'[') {
                    if (!skipQuoted(d == u'[' ? QChar(u']') : d))
                        return false;
                    continue;
                }
                ++i;
                if (d == u'(')
                    ++depth;
                else if (d == u')' && --depth == 0)
                    break;
            }
            // Running out of text with depth above zero means an unclosed parenthesis.
            if (depth != 0)
                return false;
        } else if (isWordChar(c)) {
            t.kind = Token::Word;
            while (i < n && isWordChar(s.at(i)))
                ++i;
            // Words are upper-cased so keyword checks ignore letter case; a number such as 123 is
            // also a Word, told apart later by its first digit.
            t.word = s.mid(t.begin, i - t.begin).toUpper();
        } else if (c == u')') {
            return false;
        } else {
            // Any other character, such as ',', '*', ';' or '.', becomes a one-character Other
            // token.
            ++i;
        }
        t.end = i;
        tokens->append(t);
    }
    return true;
}

bool isKeyword(const Token& t, const char* word) {
    return t.kind == Token::Word && t.word == QLatin1String(word);
}

bool isPunct(const QString& s, const Token& t, char c) {
    return t.kind == Token::Other && t.end - t.begin == 1 && s.at(t.begin) == QLatin1Char(c);
}

// Name tokens are not upper-cased, so the comparison ignores case to match "Id" or [id] as well as
// ID.
bool isIdColumn(const Token& t) {
    return (t.kind == Token::Word || t.kind == Token::Name) &&
           t.word.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
}

// Quoted names are always accepted. A bare word counts unless it starts with a digit or is one of
// these keywords. A word followed by a Group, as in COUNT(x), passes here but fails once FROM is
// not the next token.
bool isColumnName(const Token& t) {
    static const char* const kReserved[] = {"SELECT", "FROM", "DISTINCT", "ALL", "WHERE", "ORDER", "AS", "CASE"};
    if (t.kind == Token::Name)
        return true;
    if (t.kind != Token::Word || t.word.at(0).isDigit())
        return false;
    for (const char* word : kReserved) {
        if (t.word == QLatin1String(word))
            return false;
    }
    return true;
}

} // namespace

IdOnlySelect MakeIdOnlySelect(const QString& select) {
    QVector<Token> t;
    if (!tokenize(select, &t))
        return {};
    // Trailing semicolons are dropped, so "SELECT * FROM t;" passes the shape checks and the ; is
    // not copied into the rewrite.
    while (!t.isEmpty() && isPunct(select, t.last(), ';'))
        t.removeLast();
    // SELECT, one column, FROM and a table make the four tokens needed at least.
    if (t.size() < 4 || !isKeyword(t.at(0), "SELECT"))
        return {};

    // The column list: names (or *) separated by commas, up to FROM.
    qsizetype i = 1;
    bool hasId = false;
    // Each pass reads one column token and, when a comma follows, steps over it; '*' counts as
    // including ID. For SELECT a, ID FROM t, i ends on ID at index 3, and the ++i below moves it
    // to FROM at 4.
    for (;; ++i) {
        if (i >= t.size())
            return {};
        if (isPunct(select, t.at(i), '*'))
            hasId = true;
        else if (isColumnName(t.at(i)))
            hasId = hasId || isIdColumn(t.at(i));
        else
            return {};
        if (i + 1 < t.size() && isPunct(select, t.at(i + 1), ',')) {
            ++i;
            continue;
        }
        break;
    }
    ++i;
    // The table must be a single name token; a subquery in parentheses or a dotted name such as
    // main.t fails here or at the next check.
    if (!hasId || i + 1 >= t.size() || !isKeyword(t.at(i), "FROM") || !isColumnName(t.at(i + 1)))
        return {};
    const qsizetype table = i + 1;
    i = table + 1;
    // Only WHERE or ORDER may follow the table, which rules out aliases and comma joins.
    if (i < t.size() && !isKeyword(t.at(i), "WHERE") && !isKeyword(t.at(i), "ORDER"))
        return {};

    // These keywords anywhere in the tail refuse the rewrite; words inside parentheses belong to
    // one Group token and are not checked.
    static const char* const kRefused[] = {"GROUP",     "HAVING", "LIMIT",  "OFFSET", "UNION",
                                           "INTERSECT", "EXCEPT", "WINDOW", "JOIN"};
    qsizetype orderBy = -1;
    for (qsizetype k = i; k < t.size(); ++k) {
        for (const char* word : kRefused) {
            if (isKeyword(t.at(k), word))
                return {};
        }
        // Only the first ORDER BY is taken as the sort clause.
        if (orderBy < 0 && isKeyword(t.at(k), "ORDER") && k + 1 < t.size() && isKeyword(t.at(k + 1), "BY"))
            orderBy = k;
    }

    IdOnlySelect result;
    qsizetype end = t.last().end;
    if (orderBy >= 0) {
        // A column number in ORDER BY counts the columns of the list, which the rewrite changes.
        bool termStart = true;
        // termStart marks the first token of each comma-separated term; a term made only of a
        // number refers to a column position.
        for (qsizetype k = orderBy + 2; k < t.size(); ++k) {
            const bool last = k + 1 >= t.size() || isPunct(select, t.at(k + 1), ',');
            if (termStart && last && t.at(k).kind == Token::Word && t.at(k).word.at(0).isDigit())
                return {};
            termStart = isPunct(select, t.at(k), ',');
        }
        // When the whole clause is ID or ID ASC, the copy can sort the IDs itself, so end moves
        // back to the token before ORDER. For WHERE x=1 ORDER BY ID the rewrite stops after the 1.
        const qsizetype terms = t.size() - (orderBy + 2);
        if ((terms == 1 || (terms == 2 && isKeyword(t.last(), "ASC"))) && isIdColumn(t.at(orderBy + 2))) {
            result.sortById = true;
            end = t.at(orderBy - 1).end;
        }
    }
    // Copies the source text from the table token to end, so WHERE and ORDER BY keep their exact
    // spelling, spacing and inner comments.
    result.sql = QStringLiteral("SELECT ID FROM ") + select.mid(t.at(table).begin, end - t.at(table).begin);
    return result;
}

} // namespace listcopy
