/*
 * Exercises the encrypted SQLite wrapper: opening and creating keyed files with typed errors,
 * running statements, moving through and writing back recordsets, bound commands, transactions,
 * client-side filters, import into memory and write-ahead logging. Most tests build their own
 * Fixture, a keyed file holding four cards in a temporary folder, so no test sees another's
 * changes. The same executable also serves as a helper process: main runs holdLog when started
 * with --hold-log, so one test can keep a second connection with commits left in the log of the
 * same file.
 */
#include "platform/Database.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <sqlite3.h>

using platform::Database;
using platform::DatabaseError;
using platform::Recordset;

namespace {
const QString kKey = QStringLiteral("k3y-for-tests!");

// A keyed file with a small card table in a temporary folder.
struct Fixture {
    // dir is declared before path and db so it exists when path is built, and members are
    // destroyed in reverse order, so db is closed before the folder is removed.
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/t.db");
    Database db;
    Fixture() {
        QVERIFY(db.createDatabase(path, kKey));
        // The four cards get IDs 1 to 4 in this order; only Pear is capitalised, it''s stores an
        // apostrophe, only plum is suspended, and others stays NULL in every row, which the sort
        // and filter cases below rely on.
        QVERIFY(db.execute(QStringLiteral(
            "CREATE TABLE [Cards] (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Front TEXT, Stars INTEGER DEFAULT 0,"
            " Due TEXT DEFAULT 0, Suspended BOOLEAN DEFAULT 0 NOT NULL, others TEXT);"
            "INSERT INTO Cards (Front, Stars, Due, Suspended) VALUES ('apple', 0, '0', 0);"
            "INSERT INTO Cards (Front, Stars, Due, Suspended) VALUES ('Pear', 1, '202401011200', 0);"
            "INSERT INTO Cards (Front, Stars, Due, Suspended) VALUES ('it''s', 3, '202401020800', 0);"
            "INSERT INTO Cards (Front, Stars, Due, Suspended) VALUES ('plum', 4, '202312311000', 1)")));
    }
};
} // namespace

class tst_Database : public QObject {
    Q_OBJECT
private slots:
    void openFailsClearly();
    void fileIsEncrypted();
    void executeStopsAtFirstFailure();
    void recordsetNavigationAndFields();
    void updateAndAddNewWriteBack();
    void commandsBindAndRepeat();
    void nestedBeginIsRefused();
    void transactionGuardRollsBack();
    void filter_data();
    void filter();
    void filterOnCopyAndFind();
    void filterRefusesDeepAndLongExpressions_data();
    void filterRefusesDeepAndLongExpressions();
    void sqlHoldingNulIsRefused();
    void importIntoMemory();
    void closedConnectionFailsCleanly();
    void filesOfTheLibrarysDefaultKeyingStillOpen();
    void writeAheadLogEndsWithTheConnection();
    void anotherProgramsLogIsNeverTakenAway();
};

void tst_Database::openFailsClearly() {
    Fixture f;
    f.db.close();
    QVERIFY(!f.db.isOpen());

    Database db;
    QVERIFY(db.openDatabase(f.path, kKey));
    db.close();

    // A wrong key is reported as NotADatabase, the same kind as a file that is no database at all,
    // and leaves the connection closed.
    QVERIFY(!db.openDatabase(f.path, QStringLiteral("wrong key")));
    QCOMPARE(db.lastErrorKind(), DatabaseError::NotADatabase);
    QVERIFY(!db.isOpen());

    QVERIFY(!db.openDatabase(f.dir.path() + QStringLiteral("/missing.db"), kKey));
    QCOMPARE(db.lastErrorKind(), DatabaseError::FileMissing);
    // openDatabase does not create a missing file: the path still does not exist after the failed
    // open.
    QVERIFY(!QFile::exists(f.dir.path() + QStringLiteral("/missing.db")));

    const QString text = f.dir.path() + QStringLiteral("/text.db");
    // 38 bytes repeated 200 times give 7,600 bytes, more than one 4 KiB page; the zero-byte case
    // follows separately.
    QVERIFY(testsupport::writeFile(text, QByteArray("just some text, not a database at all\n").repeated(200)));
    QVERIFY(!db.openDatabase(text, kKey));
    QCOMPARE(db.lastErrorKind(), DatabaseError::NotADatabase);

    const QString empty = f.dir.path() + QStringLiteral("/empty.db");
    QVERIFY(testsupport::writeFile(empty, QByteArray()));
    QVERIFY(!db.openDatabase(empty, kKey));
    // An empty file is refused as well, rather than opened as a new empty database.
    QCOMPARE(db.lastErrorKind(), DatabaseError::NotADatabase);

    // Create never overwrites, and fails in a missing folder without leaving anything.
    QVERIFY(!db.createDatabase(f.path, kKey));
    QCOMPARE(db.lastErrorKind(), DatabaseError::AlreadyExists);
    QVERIFY(!db.createDatabase(f.dir.path() + QStringLiteral("/no/such/x.db"), kKey));
    QCOMPARE(db.lastErrorKind(), DatabaseError::CannotCreate);
    // After the failed creates nothing is open, so even a trivial statement fails with NotOpen.
    QVERIFY(!db.execute(QStringLiteral("SELECT 1")));
    QCOMPARE(db.lastErrorKind(), DatabaseError::NotOpen);
}

void tst_Database::fileIsEncrypted() {
    Fixture f;
    f.db.close();
    const QByteArray bytes = testsupport::readFile(f.path);
    QVERIFY(bytes.size() >= 4096);
    QCOMPARE(bytes.size() % 4096, 0); // 4 KiB cipher pages
    // A plain SQLite file begins with this header text; the keyed file must show neither it nor
    // the text of a stored row.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("apple"));
}

void tst_Database::executeStopsAtFirstFailure() {
    Fixture f;
    // The three statements are split at the semicolons: the first runs, the second fails on the
    // unknown table, and the third is never reached.
    QVERIFY(!f.db.execute(QStringLiteral("UPDATE Cards SET Stars=9 WHERE ID=1;\r\nUPDATE NoSuchTable SET x=1;\r\n"
                                         "UPDATE Cards SET Stars=9 WHERE ID=2")));
    QCOMPARE(f.db.lastErrorKind(), DatabaseError::Sql);
    QVERIFY(f.db.lastError().contains(QStringLiteral("NoSuchTable")));
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT Stars FROM Cards WHERE ID IN (1,2) ORDER BY ID"));
    // The first statement's change stays in place after the failure, while card 2 keeps its
    // original Stars of 1.
    QCOMPARE(rs.value(0).toInt(), 9);
    rs.moveNext();
    QCOMPARE(rs.value(0).toInt(), 1);
}

void tst_Database::recordsetNavigationAndFields() {
    Fixture f;
    // Even with the bracketed table name the recordset knows its source table and so can write
    // rows back.
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT * FROM [Cards] ORDER BY ID"));
    QVERIFY(rs.isValid());
    QVERIFY(rs.isUpdatable());
    QCOMPARE(rs.sourceTable(), QStringLiteral("Cards"));
    QCOMPARE(rs.recordCount(), 4);
    QCOMPARE(rs.fieldCount(), 6);
    QCOMPARE(rs.fieldNames().first(), QStringLiteral("ID"));
    QVERIFY(!rs.eof() && !rs.bof());
    QCOMPARE(rs.value(QStringLiteral("front")).toString(), QStringLiteral("apple")); // any letter case
    QVERIFY(rs.value(QStringLiteral("others")).isNull());
    bool ok = true;
    // An unknown field name gives an invalid QVariant and sets ok to false rather than failing
    // silently.
    QVERIFY(!rs.value(QStringLiteral("NoSuchField"), &ok).isValid());
    QVERIFY(!ok);
    QVERIFY(rs.moveLast());
    QCOMPARE(rs.value(QStringLiteral("Front")).toString(), QStringLiteral("plum"));
    // Positions count from 1, so the last of four rows is at 4.
    QCOMPARE(rs.absolutePosition(), 4);
    // Moving past the last row succeeds once and lands on eof; a further moveNext returns false.
    QVERIFY(rs.moveNext());
    QVERIFY(rs.eof());
    QVERIFY(!rs.moveNext());
    QVERIFY(!rs.value(0, &ok).isValid()); // no current row
    QVERIFY(!ok);
    QVERIFY(rs.moveFirst());
    // movePrevious from the first row likewise succeeds and lands on bof.
    QVERIFY(rs.movePrevious());
    QVERIFY(rs.bof());
    // Position 2 counts from 1, so it is the second card, Pear.
    QVERIFY(rs.setAbsolutePosition(2));
    QCOMPARE(rs.value(QStringLiteral("Front")).toString(), QStringLiteral("Pear"));

    Recordset none = f.db.openRecordset(QStringLiteral("SELECT * FROM Cards WHERE ID=99"));
    QVERIFY(none.isValid());
    QCOMPARE(none.recordCount(), 0);
    QVERIFY(none.eof() && none.bof());

    Recordset bad = f.db.openRecordset(QStringLiteral("SELECT * FROM Nope"));
    // A failed query still yields a Recordset object, with error text, no rows and eof set, so
    // callers can test it instead of handling null.
    QVERIFY(!bad.isValid());
    QVERIFY(!bad.error().isEmpty());
    QCOMPARE(bad.recordCount(), 0);
    QVERIFY(bad.eof());

    Recordset byNumber = f.db.openRecordset(QStringLiteral("SELECT Front, ID FROM Cards ORDER BY 1"));
    QCOMPARE(byNumber.value(0).toString(), QStringLiteral("Pear")); // binary order: capitals first
    QCOMPARE(byNumber.value(1).toInt(), 2);

    Recordset grouped =
        f.db.openRecordset(QStringLiteral("SELECT Suspended, count(*) AS n FROM Cards GROUP BY Suspended"));
    QVERIFY(grouped.isValid());
    QVERIFY(!grouped.isUpdatable());
    // Rows of an aggregate query have no single source row, so the recordset is not updatable and
    // setValue is refused.
    QVERIFY(!grouped.setValue(0, 1));
}

void tst_Database::updateAndAddNewWriteBack() {
    Fixture f;
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT * FROM Cards WHERE ID=3"));
    QVERIFY(rs.setValue(QStringLiteral("Stars"), 5));
    QVERIFY(rs.setValue(QStringLiteral("others"), QStringLiteral("x")));
    QVERIFY(rs.update());

    rs.addNew();
    QVERIFY(rs.setValue(QStringLiteral("Front"), QStringLiteral("new one")));
    QVERIFY(rs.update());
    QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 5);                       // given by the database, read back
    QCOMPARE(rs.value(QStringLiteral("Due")).toString(), QStringLiteral("0")); // column default
    // The added row joins the recordset: the one selected card plus the new one make 2.
    QCOMPARE(rs.recordCount(), 2);

    Recordset check = f.db.openRecordset(QStringLiteral("SELECT Stars, others FROM Cards WHERE ID=3"));
    QCOMPARE(check.value(0).toInt(), 5);
    QCOMPARE(check.value(1).toString(), QStringLiteral("x"));
    QVERIFY(f.db.execute(QStringLiteral("DELETE FROM Cards WHERE ID=3")));
    // requery runs the SELECT again, so the card deleted outside the recordset disappears from it.
    QVERIFY(check.requery());
    QVERIFY(check.eof());

    // Writing back a row that is gone fails and says so.
    QVERIFY(rs.moveFirst());
    // setValue only edits the buffered row, so it succeeds; the missing card is noticed by update.
    QVERIFY(rs.setValue(QStringLiteral("Stars"), 2));
    QVERIFY(!rs.update());
}

void tst_Database::commandsBindAndRepeat() {
    Fixture f;
    platform::Command insert = f.db.createCommand(QStringLiteral("INSERT INTO Cards VALUES (?,?,?,?,?,?)"));
    QVERIFY(insert.isValid());
    QCOMPARE(insert.parameterCount(), 6);
    // Parameters count from 1 in column order: 2 is Front, 3 Stars, 5 Suspended; ID (1) stays
    // unbound, so the database assigns it, here 5 after the four fixture cards.
    QVERIFY(insert.bindText(2, QStringLiteral("one")));
    QVERIFY(insert.bindInt32(3, 2));
    QVERIFY(insert.bindBool(5, true));
    QVERIFY(insert.execute());
    const qint64 first = f.db.lastInsertId();
    QVERIFY(insert.bindText(2, QStringLiteral("two")));
    QVERIFY(insert.execute()); // other values stay bound
    // Each execute inserts one more row, so the second ID is 6.
    QCOMPARE(f.db.lastInsertId(), first + 1);
    // Only six parameters exist, so index 9 is refused.
    QVERIFY(!insert.bindText(9, QStringLiteral("x")));

    platform::SelectCommand select = f.db.createSelectCommand(
        QStringLiteral("SELECT Front, Stars, Due, Suspended, others FROM Cards WHERE ID>=? ORDER BY ID"));
    QVERIFY(select.isValid());
    QVERIFY(select.bindInt64(1, first));
    Recordset rs = select.execute();
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.value(1).toInt(), 2);
    QVERIFY(rs.value(2).isNull()); // unbound parameter: NULL, not the column default
    // The bool bound true reads back as 1.
    QCOMPARE(rs.value(3).toInt(), 1);
    QVERIFY(f.db.execute(QStringLiteral("DELETE FROM Cards WHERE ID=%1").arg(first)));
    QVERIFY(rs.requery()); // same bound value
    // Card 5 was deleted, leaving only card 6.
    QCOMPARE(rs.recordCount(), 1);

    QVERIFY(!f.db.createCommand(QStringLiteral("INSERT INTO Nope VALUES (?)")).isValid());
    QVERIFY(!f.db.createSelectCommand(QStringLiteral("SELEKT 1")).isValid());

    // Whole numbers of the first column straight into a vector; anything else in it fails.
    platform::Command ids =
        f.db.createCommand(QStringLiteral("SELECT ID, Front FROM Cards WHERE ID>=? ORDER BY ID DESC"));
    QVERIFY(ids.bindInt64(1, 0));
    QVector<qint64> values{-1};
    QVERIFY(ids.executeSelectIntegers(&values));
    // Results are appended after the existing -1, in descending ID order; card 5 was deleted
    // above, so the rows are 6, 4, 3, 2, 1.
    QCOMPARE(values, (QVector<qint64>{-1, first + 1, 4, 3, 2, 1}));
    QVERIFY(ids.executeSelectIntegers(&values)); // runs again from the start
    // The second run appends five more: 6 + 5 = 11 entries, ending with card 1 again.
    QCOMPARE(values.size(), 11);
    QCOMPARE(values.last(), 1);
    // A text column, a NULL and a real value each fail, as none is a whole number.
    for (const char* wrong : {"SELECT Front FROM Cards", "SELECT NULL", "SELECT 2.5"}) {
        platform::Command command = f.db.createCommand(QString::fromLatin1(wrong));
        QVector<qint64> none;
        QVERIFY2(!command.executeSelectIntegers(&none), wrong);
        QVERIFY(!command.error().isEmpty());
    }
}

void tst_Database::nestedBeginIsRefused() {
    Fixture f;
    QVERIFY(f.db.beginTrans());
    QVERIFY(f.db.execute(QStringLiteral("UPDATE Cards SET Stars=7 WHERE ID=1")));
    // A second begin while one is open is refused, not nested, and reports TransactionOpen.
    QVERIFY(!f.db.beginTrans());
    QCOMPARE(f.db.lastErrorKind(), DatabaseError::TransactionOpen);
    {
        platform::Transaction inner(f.db); // refused; must not roll back the open transaction
        QVERIFY(!inner.isActive());
        QVERIFY(!inner.commit());
    }
    // Destroying the refused guard left the outer transaction open, and its update is committed
    // below.
    QVERIFY(f.db.inTransaction());
    QVERIFY(f.db.commitTrans());
    QVERIFY(!f.db.commitTrans());
    // With no transaction left, commitTrans fails and reports NoTransaction.
    QCOMPARE(f.db.lastErrorKind(), DatabaseError::NoTransaction);
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT Stars FROM Cards WHERE ID=1"));
    QCOMPARE(rs.value(0).toInt(), 7);
}

void tst_Database::transactionGuardRollsBack() {
    Fixture f;
    {
        platform::Transaction trans(f.db);
        QVERIFY(trans.isActive());
        // transactionFlag reads false while the guard holds an open transaction and true again
        // once the guard has ended it, whether by rollback here or by commit below.
        QVERIFY(!f.db.transactionFlag());
        QVERIFY(f.db.execute(QStringLiteral("DELETE FROM Cards")));
    } // not committed
    QVERIFY(f.db.transactionFlag());
    QVERIFY(!f.db.inTransaction());
    // The guard rolled back on destruction, so all four cards are back.
    QCOMPARE(f.db.openRecordset(QStringLiteral("SELECT * FROM Cards")).recordCount(), 4);
    {
        platform::Transaction trans(f.db);
        QVERIFY(f.db.execute(QStringLiteral("DELETE FROM Cards WHERE ID=1")));
        QVERIFY(trans.commit());
        QVERIFY(f.db.transactionFlag());
    }
    // The committed delete remains: 4 − 1 = 3.
    QCOMPARE(f.db.openRecordset(QStringLiteral("SELECT * FROM Cards")).recordCount(), 3);
}

void tst_Database::filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fronts");
    // fronts lists the Front values expected after filtering, in ID order, joined by commas; an
    // empty filter keeps every row.
    QTest::newRow("all") << ""
                         << "apple,Pear,it's,plum";
    QTest::newRow("false is zero") << "Suspended= False"
                                   << "apple,Pear,it's";
    QTest::newRow("true is non-zero") << "Suspended = True"
                                      << "plum";
    // Due is text but compares as a number: Pear equals the bound, plum's 202312311000 is below
    // it, apple's 0 fails > 0, and it's is later.
    QTest::newRow("text stamps as numbers") << "Due <= 202401011200 AND Due > 0"
                                            << "Pear,plum";
    // Stars = 1 picks Pear and Stars > 3 picks plum, but plum is suspended, so only Pear is left.
    QTest::newRow("and / or / parentheses") << "(Stars = 1 OR Stars > 3) AND Suspended = 0"
                                            << "Pear";
    QTest::newRow("text ignores case") << "Front = 'PEAR'"
                                       << "Pear";
    QTest::newRow("doubled apostrophe") << "Front='it''s'"
                                        << "it's";
    // The asterisk is the wildcard, and case is ignored, so Pear and plum both match.
    QTest::newRow("like") << "Front LIKE 'p*'"
                          << "Pear,plum";
    QTest::newRow("not equal") << "Stars <> 0"
                               << "Pear,it's,plum";
    // This filter matches rows whose field is NULL, unlike SQL where = NULL is never true; others
    // is NULL in all four cards.
    QTest::newRow("null") << "others = Null"
                          << "apple,Pear,it's,plum";
    QTest::newRow("bracketed name") << "[Stars] >= 3"
                                    << "it's,plum";
}

void tst_Database::filter() {
    QFETCH(QString, filter);
    QFETCH(QString, fronts);
    Fixture f;
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT * FROM Cards ORDER BY ID"));
    // The loop starts without moveFirst, so setFilter must leave the recordset on the first
    // matching row.
    QVERIFY(rs.setFilter(filter));
    QStringList seen;
    for (; !rs.eof(); rs.moveNext())
        seen << rs.value(QStringLiteral("Front")).toString();
    QCOMPARE(seen.join(u','), fronts);
    // recordCount counts only the rows that passed the filter.
    QCOMPARE(rs.recordCount(), qint32(seen.size()));
}

void tst_Database::filterOnCopyAndFind() {
    Fixture f;
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT ID, Front, Stars FROM Cards ORDER BY ID"));
    // The copy keeps its own filter and position; the original keeps all four rows.
    Recordset copy = rs.copy();
    QVERIFY(copy.setFilter(QStringLiteral("Stars > 0")));
    QCOMPARE(copy.recordCount(), 3);
    QCOMPARE(copy.value(QStringLiteral("Front")).toString(), QStringLiteral("Pear"));
    QCOMPARE(rs.recordCount(), 4); // the original is not filtered
    QVERIFY(copy.setFilter(QStringLiteral("Stars > 9")));
    QCOMPARE(copy.recordCount(), 0);
    QVERIFY(copy.eof());
    QVERIFY(!copy.setFilter(QStringLiteral("NoSuchField = 1")));
    QVERIFY(!copy.setFilter(QStringLiteral("Stars >")));
    // Both refused filters, an unknown field and an incomplete comparison, leave the earlier
    // filter's empty result in place.
    QCOMPARE(copy.recordCount(), 0); // a refused filter leaves the last one

    QVERIFY(rs.findFirst(QStringLiteral("Front='plum'")));
    QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 4);
    // findFirst finds card 2 while positioned on card 4, so it searches from the first row, not
    // from the current one.
    QVERIFY(rs.findFirst(QStringLiteral("ID=2")));
    QCOMPARE(rs.value(QStringLiteral("Front")).toString(), QStringLiteral("Pear"));
    QVERIFY(!rs.findFirst(QStringLiteral("Front='kiwi'")));
    // With no match the recordset ends on eof and has no current row to read.
    QVERIFY(rs.eof());
    QVERIFY(!rs.value(QStringLiteral("ID")).isValid());
}

void tst_Database::filterRefusesDeepAndLongExpressions_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count"); // -1: refused
    // nested(n) wraps the comparison in n pairs of parentheses; chain(n) joins n copies with AND.
    auto nested = [](int depth) { return QString(depth, u'(') + QStringLiteral("Stars > 0") + QString(depth, u')'); };
    auto chain = [](int clauses) {
        QStringList parts(clauses, QStringLiteral("Stars > 0"));
        return parts.join(QStringLiteral(" AND "));
    };
    // Three cards have Stars above 0 (Pear 1, it's 3, plum 4), however many times the comparison
    // is nested or repeated.
    QTest::newRow("100 parentheses") << nested(100) << 3;
    QTest::newRow("1,000 clauses") << chain(1000) << 3;
    // The limits lie somewhere between 100 and 30,000 levels of nesting and between 1,000 and
    // 50,000 clauses; unclosed parentheses are refused too.
    QTest::newRow("30,000 parentheses") << nested(30000) << -1;
    QTest::newRow("50,000 AND clauses") << chain(50000) << -1;
    QTest::newRow("30,000 unclosed parentheses") << QString(30000, u'(') << -1;
}

void tst_Database::filterRefusesDeepAndLongExpressions() {
    QFETCH(QString, filter);
    QFETCH(int, count);
    Fixture f;
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT * FROM Cards ORDER BY ID"));
    QCOMPARE(rs.setFilter(filter), count >= 0);
    if (count < 0) {
        QVERIFY2(rs.error().startsWith(QStringLiteral("invalid filter")), qPrintable(rs.error()));
        QCOMPARE(rs.recordCount(), 4); // the refused filter left the rows as they were
        // findFirst parses the same expression and refuses it just as setFilter did.
        QVERIFY(!rs.findFirst(filter));
    } else {
        QCOMPARE(rs.recordCount(), count);
    }
}

void tst_Database::sqlHoldingNulIsRefused() {
    Fixture f;
    // A string of one U+0000 character, joined into SQL text below.
    const QString nul(QChar(0));
    QVERIFY(!f.db.execute(QStringLiteral("UPDATE Cards SET Stars=9 WHERE ID=1;") + nul +
                          QStringLiteral("UPDATE Cards SET Stars=9")));
    QCOMPARE(f.db.lastErrorKind(), DatabaseError::Sql);
    // The whole text is refused and the error names the NUL, instead of the text being cut short
    // at it.
    QVERIFY(f.db.lastError().contains(QStringLiteral("NUL")));
    // Nothing before the NUL ran either, and nothing after it was cut away silently.
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT * FROM Cards WHERE ID=1") + nul + QStringLiteral(" OR 1"));
    QVERIFY(!rs.isValid());
    QCOMPARE(f.db.lastErrorKind(), DatabaseError::Sql);
    QVERIFY(
        !f.db.createCommand(QStringLiteral("DELETE FROM Cards WHERE ID=?") + nul + QStringLiteral(" OR 1")).isValid());
    QVERIFY(!f.db.createSelectCommand(QStringLiteral("SELECT * FROM Cards") + nul).isValid());
    // No card has Stars of 9, so neither the part before the NUL nor the part after it ever ran.
    QCOMPARE(f.db.openRecordset(QStringLiteral("SELECT * FROM Cards WHERE Stars=9")).recordCount(), 0);
    // A NUL inside a bound value is data, not SQL.
    platform::Command insert = f.db.createCommand(QStringLiteral("INSERT INTO Cards (Front) VALUES (?)"));
    // Bound as a value, the same character is stored as ordinary data.
    QVERIFY(insert.bindText(1, QStringLiteral("a") + nul + QStringLiteral("b")) && insert.execute());
}

void tst_Database::importIntoMemory() {
    Fixture f;
    // Stars > 0 selects cards 2, 3 and 4 with three columns; others is NULL in each.
    Recordset source = f.db.openRecordset(QStringLiteral("SELECT ID, Front, others FROM [Cards] WHERE Stars > 0"));
    Database mem;
    QVERIFY(mem.createInMemory());
    // The new table takes its name, column names and key from the source recordset.
    QVERIFY(mem.importRecordset(source));
    Recordset list = mem.openRecordset(QStringLiteral("SELECT * FROM [Cards] ORDER BY ID"));
    QCOMPARE(list.recordCount(), 3);
    QCOMPARE(list.fieldNames(), QStringList({"ID", "Front", "others"}));
    QVERIFY(list.isPrimaryKey(0));
    QVERIFY(list.value(QStringLiteral("others")).isNull());
    QVERIFY(list.addNew());
    // ID is set by hand, as the imported table is filled with the source's own key values.
    QVERIFY(list.setValue(QStringLiteral("ID"), 77));
    QVERIFY(list.setValue(QStringLiteral("Front"), QStringLiteral("added")));
    QVERIFY(list.update());
    QVERIFY(!mem.execute(QStringLiteral("INSERT INTO Cards (ID) VALUES (77)"))); // the key was kept
    QVERIFY(mem.execute(QStringLiteral("DELETE FROM Cards WHERE ID=2")));
    QVERIFY(list.requery());
    // Three imported cards plus card 77, less the deleted card 2, make 3.
    QCOMPARE(list.recordCount(), 3);
    QVERIFY(!mem.importRecordset(source)); // the table exists
}

void tst_Database::closedConnectionFailsCleanly() {
    Fixture f;
    Recordset rs = f.db.openRecordset(QStringLiteral("SELECT * FROM Cards"));
    platform::Command cmd = f.db.createCommand(QStringLiteral("DELETE FROM Cards"));
    f.db.close();
    f.db.close();                  // twice: nothing happens
    QCOMPARE(rs.recordCount(), 4); // rows stay readable
    // Rows fetched before close are still read and edited in memory; only writing back and
    // querying again need the connection.
    QVERIFY(rs.setValue(QStringLiteral("Stars"), 1));
    QVERIFY(!rs.update());
    QVERIFY(!rs.requery());
    QVERIFY(!cmd.execute());
    QVERIFY(!f.db.beginTrans());
    // With no connection lastInsertId returns 0.
    QCOMPARE(f.db.lastInsertId(), 0);
    QVERIFY(!f.db.openRecordset(QStringLiteral("SELECT 1")).isValid());
}

// Files written before our cheaper key derivation (keyed with the library's default) still open.
void tst_Database::filesOfTheLibrarysDefaultKeyingStillOpen() {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/old.db");
    // The file is built with the raw SQLite calls and the encryption extension's own key handling,
    // so only the page size differs from that library's default settings.
    sqlite3* raw = nullptr;
    QCOMPARE(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    const QByteArray key = kKey.toUtf8();
    QCOMPARE(sqlite3_key(raw, key.constData(), int(key.size())), SQLITE_OK);
    QCOMPARE(sqlite3_exec(raw, "PRAGMA cipher_page_size = 4096; CREATE TABLE t (x); INSERT INTO t VALUES (7)", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(raw);

    Database db;
    // openDatabase must accept a file keyed with the library's default settings as well as its
    // own.
    QVERIFY2(db.openDatabase(path, kKey), qPrintable(db.lastError()));
    QCOMPARE(db.openRecordset(QStringLiteral("SELECT x FROM t")).value(0).toInt(), 7);
    db.close();
    // A wrong key is still reported as NotADatabase after both ways of keying fail.
    QVERIFY(!db.openDatabase(path, QStringLiteral("wrong key")));
    QCOMPARE(db.lastErrorKind(), DatabaseError::NotADatabase);
}

void tst_Database::writeAheadLogEndsWithTheConnection() {
    Fixture f;
    // A broken log found beside the file is not replayed (and stays no obstacle to a log of its own).
    QVERIFY(testsupport::writeFile(f.path + QStringLiteral("-wal"), QByteArray(4096, 'x')));
    QVERIFY(f.db.useWriteAheadLog());
    QCOMPARE(f.db.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("wal"));
    QVERIFY(f.db.execute(QStringLiteral("UPDATE Cards SET Stars=9 WHERE ID=1")));
    // The committed update sits in the log, not yet in the main file.
    QVERIFY(QFileInfo(f.path + QStringLiteral("-wal")).size() > 0);
    // Another connection sees the commit while the first is open.
    {
        Database other;
        QVERIFY(other.openDatabase(f.path, kKey));
        // A second connection opened while the first still holds the log sees the committed value.
        QCOMPARE(other.openRecordset(QStringLiteral("SELECT Stars FROM Cards WHERE ID=1")).value(0).toInt(), 9);
    }
    // Closed in good order, the file is one self-contained file in rollback mode again.
    f.db.close();
    // Closing checkpoints the log into the file and removes it, so the main file alone holds every
    // commit.
    QVERIFY(!QFile::exists(f.path + QStringLiteral("-wal")));
    const QString copy = f.dir.path() + QStringLiteral("/copy.db");
    QVERIFY(QFile::copy(f.path, copy));
    Database db;
    QVERIFY(db.openDatabase(copy, kKey));
    // The copy is a lone file, yet it opens in rollback mode with the update, proving close also
    // switched the journal mode back.
    QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("delete"));
    QCOMPARE(db.openRecordset(QStringLiteral("SELECT Stars FROM Cards WHERE ID=1")).value(0).toInt(), 9);
}

// Another program on the same file: its commits still sit in its log (never checkpointed, as the
// program is killed at the end) when this connection turns to the log, and when it closes.
void tst_Database::anotherProgramsLogIsNeverTakenAway() {
    Fixture f; // opened in rollback mode before the other program turns the file to a log
    QProcess other;
    // The helper's stderr is passed to the test's own output, while its stdout is kept for reading
    // its replies.
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper is this same executable: main sees --hold-log with path and key and runs holdLog
    // instead of the tests.
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-log"), f.path, kKey});
    QVERIFY(other.waitForStarted());
    QByteArray said;
    // The other program commits its first card on its own, each further one when told.
    const auto committed = [&](const QByteArray& front) {
        // Waits up to 30 seconds for the helper to print the name on its own line, stopping early
        // if it exits; the check after the wait tells success from exit or timeout.
        return QTest::qWaitFor(
                   [&] {
                       said += other.readAllStandardOutput();
                       return said.contains(front + '\n') || other.state() == QProcess::NotRunning;
                   },
                   30000) &&
               said.contains(front + '\n');
    };
    // Sends the name as a line on the helper's stdin, then waits for it to report the commit.
    const auto commit = [&](const QByteArray& front) {
        other.write(front + '\n');
        return committed(front);
    };
    QVERIFY2(committed("one"), said.constData());
    // The helper's commit lives only in its log file.
    QVERIFY(QFileInfo(f.path + QStringLiteral("-wal")).size() > 0);

    const auto fronts = [](Database& db) {
        QStringList list;
        // IDs above 4 are the cards added by the helper, not the fixture's.
        Recordset rs = db.openRecordset(QStringLiteral("SELECT Front FROM Cards WHERE ID>4 ORDER BY ID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            list << rs.value(0).toString();
        return list;
    };
    // Turning to the log while the helper holds uncheckpointed commits must keep them: the
    // helper's first card is still visible.
    QVERIFY2(f.db.useWriteAheadLog(), qPrintable(f.db.lastError()));
    QCOMPARE(fronts(f.db), QStringList({"one"}));
    QVERIFY(commit("two"));
    QCOMPARE(fronts(f.db), QStringList({"one", "two"}));
    f.db.close(); // cannot end the log while the other program holds it
    // The helper keeps committing after this connection has closed without ending the log.
    QVERIFY(commit("three"));
    // Killed, the helper never checkpoints, so its last commit exists only in the log.
    other.kill();
    QVERIFY(other.waitForFinished(10000));

    Database db;
    QVERIFY2(db.openDatabase(f.path, kKey), qPrintable(db.lastError()));
    // Reopening reads all three commits out of the log, and the integrity check passes.
    QCOMPARE(fronts(db), QStringList({"one", "two", "three"}));
    QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
}

namespace {

// The other program: opens the file with a log and commits a card for each line it reads, telling
// each commit; it never closes (it is killed).
int holdLog(const QString& path, const QString& key) {
    Database db;
    // Either failure is printed to stderr and ends the helper with 1, which the waiting test sees
    // as an early exit.
    if (!db.openDatabase(path, key) || !db.useWriteAheadLog()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    const auto tell = [](const QByteArray& text) {
        // stdout to a pipe is buffered, so each line is flushed at once for the waiting test to
        // read.
        std::fputs(text.constData(), stdout);
        std::fflush(stdout);
    };
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    QByteArray front = "one";
    for (;;) {
        // A new command is prepared for each card and the name is bound as text.
        platform::Command insert = db.createCommand(QStringLiteral("INSERT INTO Cards (Front) VALUES (?)"));
        insert.bindValue(1, QString::fromUtf8(front));
        if (!insert.execute()) {
            std::fprintf(stderr, "%s\n", qPrintable(insert.error()));
            return 1;
        }
        tell(front + '\n');
        // The next name comes from stdin; an empty line or end of input ends the loop with 0.
        front = input.readLine().trimmed();
        if (front.isEmpty())
            return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly three arguments after the program name, the first being --hold-log, run the helper;
    // anything else runs the tests.
    if (argc == 4 && qstrcmp(argv[1], "--hold-log") == 0)
        return holdLog(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_Database test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database.moc"
