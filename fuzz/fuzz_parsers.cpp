// Feeds untrusted text to the small parsers of the platform layer and the card store: the recordset
// filter, the text file reader with its encoding detection (both line-end modes), and the clock,
// comma-field and between-markers text helpers; checks the promises they make about it.
// The first byte chooses the parser, the rest is its input.
#include "platform/Database.h"
#include "store/MathModule.h"
#include "store/RunTimeError.h"
#include "store/StringMod.h"
#include "store/cFileResder.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Prints the broken promise with the input in hex, so binary inputs stay readable, then aborts so
// the fuzzer keeps the input as a crash.
void check(bool condition, const char* what, const QByteArray& input) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\ninput: %s\n", what, input.toHex().constData());
    std::abort();
}

// Built once by LLVMFuzzerInitialize and shared by every run; runs work on copies of g_rows or on
// g_dir's folder, never on fresh objects.
platform::Database* g_db = nullptr;
platform::Recordset* g_rows = nullptr;
QTemporaryDir* g_dir = nullptr;

// Rows of every kind a filter meets: numbers, stamps as text, texts, NULL, a real and a blob.
void openRows() {
    g_db = new platform::Database;
    g_db->createInMemory();
    // Five rows cover odd values for a filter: a quote in a text, an empty text, wildcard
    // characters, a non-date stamp, NULLs, a huge real and an empty blob.
    g_db->execute(QStringLiteral(
        "CREATE TABLE Cards (ID INTEGER PRIMARY KEY, Front TEXT, Stars INTEGER, Due_Date TEXT, SuspendedCard BOOLEAN,"
        " others TEXT, Rate REAL, Data BLOB);"
        "INSERT INTO Cards VALUES (1, 'apple', 0, '0', 0, NULL, 1.5, NULL);"
        "INSERT INTO Cards VALUES (2, 'Pear', 1, '202401011200', 0, '', -2, x'00ff');"
        "INSERT INTO Cards VALUES (3, 'it''s', 3, '202401020800', 1, 'x', 0.25, NULL);"
        "INSERT INTO Cards VALUES (4, '', 5, 'abc', -1, NULL, NULL, x'');"
        "INSERT INTO Cards VALUES (5, '*%?', NULL, NULL, NULL, NULL, 1e300, NULL)"));
    // Opened once; fuzzFilter filters only copies, so a filter from one input never narrows the
    // rows the next input sees.
    g_rows = new platform::Recordset(g_db->openRecordset(QStringLiteral("SELECT * FROM Cards ORDER BY ID")));
}

void fuzzFilter(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    platform::Recordset rs = g_rows->copy();
    // Kept to compare after filtering: an accepted filter may only drop rows, a refused one must
    // keep all five.
    const qint32 all = rs.recordCount();
    // A false return is a refusal, whose error text must start with "invalid filter" and which
    // must leave every row in place.
    if (rs.setFilter(text)) {
        check(rs.recordCount() <= all, "a filter never adds rows", input);
        for (; !rs.eof(); rs.moveNext())
            check(rs.value(0).isValid(), "a filtered row has its values", input);
    } else {
        check(rs.error().startsWith(QLatin1String("invalid filter")), "a refused filter says why", input);
        check(rs.recordCount() == all, "a refused filter leaves the rows", input);
    }
    // A second fresh copy, so findFirst starts from all rows and not from the filtered set above.
    platform::Recordset found = g_rows->copy();
    if (found.findFirst(text))
        check(!found.eof(), "a found row is current", input);
}

void fuzzFileRead(const QByteArray& input, bool ensureWinLFs) {
    // Every run writes the same file; Truncate stops a longer earlier input from leaving bytes
    // behind the new one.
    const QString file = g_dir->path() + QStringLiteral("/input.txt");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    out.write(input);
    out.close();
    const cFileResder reader;
    const QString text = reader.FileRead(file, ensureWinLFs);
    if (input.isEmpty())
        check(text.isEmpty(), "an empty file reads as empty", input);
    // The plain read is the reference. A text with LF but no CR LF must gain CR before each LF, so
    // "a\nb" reads as "a\r\nb", one LF and one CR LF. A text that already holds CR LF must come
    // back unchanged.
    if (ensureWinLFs) {
        const QString plain = reader.FileRead(file, false);
        if (!plain.contains(QLatin1String("\r\n")) && plain.contains(QLatin1Char('\n')))
            check(text.count(QLatin1Char('\n')) == text.count(QLatin1String("\r\n")), "every line end becomes CR LF",
                  input);
        if (plain.contains(QLatin1String("\r\n")))
            check(text == plain, "a text with CR LF is left as it is", input);
    }
}

void fuzzClock(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    // Throwing RunTimeError on unreadable clock text is an allowed answer; only crashes and
    // sanitizer findings count here.
    try {
        MathModule::ClockToSeconds(text);
    } catch (const RunTimeError&) {
    }
    for (auto field : {MathModule::ClockHours, MathModule::ClockMinutes}) {
        try {
            field(text);
        } catch (const RunTimeError&) {
        }
    }
    try {
        MathModule::ClockSeconds(text);
    } catch (const RunTimeError&) {
    }
    // Stays 0 for inputs shorter than eight bytes, so SecondsToClockLong still runs with 0.
    double number = 0;
    if (input.size() >= qsizetype(sizeof number)) {
        // The first eight bytes are taken as a raw double, so NaN, infinities and denormals are
        // reached too; the checks below apply only to finite numbers.
        std::memcpy(&number, input.constData(), sizeof number);
        const double whole = MathModule::IntegerPart(number);
        const double fraction = MathModule::FractionPart(number);
        if (std::isfinite(number)) {
            check(std::isfinite(whole), "the whole part of a number is a number", input);
            check(fraction >= 0 && fraction <= 1, "the fraction lies between 0 and 1", input);
        }
    }
    StringMod::SecondsToClockLong(number);
}

void fuzzCommaFields(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    const QString first = StringMod::FirstCommaField(text);
    const QString second = StringMod::SecondCommaField(text);
    check(text.startsWith(first), "the first field starts the text", input);
    check(!second.contains(QLatin1Char(',')) && text.contains(second), "the second field is a field of the text",
          input);
    // U+0001 separates the text from the delimiter; value() gives an empty string for a missing
    // part.
    const QStringList parts = text.split(QChar(1));
    const QString before = StringMod::TextBefore(parts.value(0), parts.value(1));
    check(parts.value(0).startsWith(before), "the text before a delimiter starts the text", input);
}

// Text, opening marker, closing marker and start position, separated by U+0001.
void fuzzBetween(const QByteArray& input) {
    const QStringList parts = QString::fromUtf8(input).split(QChar(1));
    const QString text = parts.value(0);
    const QString open = parts.value(1);
    const QString close = parts.value(2);
    // Six characters keep the number within qint32, for example "999999"; text that is no number
    // reads as 0.
    const qint32 start = parts.value(3).left(6).toInt();
    const StringMod::BetweenTagsResult found = StringMod::GetTextInBetween2Tags2(text, open, close, start);
    // A negative EndPosition means nothing was found, and then nothing is checked.
    if (found.EndPosition >= 0)
        check(text.contains(found.Text) && found.EndPosition <= text.size() + 1, "the text found lies in the text",
              input);
    const QString between = StringMod::GetTextInBetween2Tags(text, open, close);
    check(text.contains(between), "the text between markers lies in the text", input);
    const QString removed = StringMod::RemoveBetween(text, open, close);
    check(removed.size() <= text.size(), "removing never makes the text longer", input);
    // Run only for crashes; its result is not checked.
    StringMod::ReplaceAll(text, open, close);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Deleting the QTemporaryDir removes the folder and the input file in it.
    g_dir = new QTemporaryDir;
    // The folder goes when the run ends, as the corpus replay of the tests ends it.
    std::atexit([] { delete g_dir; });
    openRows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no selector byte; inputs over 256 KiB are skipped.
    if (size == 0 || size > 256 * 1024)
        return 0;
    // The selector byte is dropped; the parser sees only the bytes after it.
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The remainder picks the parser: for example 0x07 gives 1, a file read without CR LF.
    // Remainder 5 goes to fuzzBetween.
    switch (data[0] % 6) {
    case 0:
        fuzzFilter(input);
        break;
    case 1:
        fuzzFileRead(input, false);
        break;
    case 2:
        fuzzFileRead(input, true);
        break;
    case 3:
        fuzzClock(input);
        break;
    case 4:
        fuzzCommaFields(input);
        break;
    default:
        fuzzBetween(input);
        break;
    }
    return 0;
}
