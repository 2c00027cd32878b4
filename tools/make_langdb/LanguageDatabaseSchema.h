#pragma once

// The tables of the language database lang.db as it ships, written once for make_langdb and for
// the tests and benchmarks that build a lang.db of that shape.

#include <QString>

namespace langdb {

// The session counters, all at 0; ties between equal counters go to the lower ID.
inline QString StudyTableScript() {
    return QStringLiteral(
        "CREATE TABLE [StudyTable] ([ID] INTEGER PRIMARY KEY NOT NULL, [TYPE] TEXT, [VALUE] INTEGER DEFAULT 0);"
        "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (1, 'NEW', 0);"
        "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (2, 'DUE', 0);"
        "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (3, 'AGAIN', 0)");
}

// Every table, the language names still empty.
inline QString SchemaScript() {
    return QStringLiteral(
               "CREATE TABLE [LangNamesT] ([ID] INTEGER PRIMARY KEY NOT NULL, [langEn] TEXT, [CC] TEXT, "
               "[langName] TEXT);"
               "CREATE TABLE [SubT1] ([Number] INTEGER, [StartTime] INTEGER, [EndTime] INTEGER, [CaptionText] TEXT);"
               "CREATE TABLE [SubT2] ([Number] INTEGER, [StartTime] INTEGER, [EndTime] INTEGER, [CaptionText] TEXT);"
               "CREATE TABLE [DBFilesTable] ([text] TEXT);"
               "CREATE TABLE [ActualFilesTable] ([text] TEXT);") +
           StudyTableScript();
}

} // namespace langdb
