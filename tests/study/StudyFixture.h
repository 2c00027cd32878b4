#pragma once

// The real main window with the real study screen on temporary folders, a fixed clock and a card database
// seeded by the test; a stand-in audio player notes what the media commands play.

#include "media/AudioPlayer.h"
#include "media/MediaMod.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "shell/WindowNavigation.h"
#include "store/CardSetStatus.h"
#include "store/FormsModuleState.h"
#include "store/LanguageDatabase.h"
#include "study/StarsCtl.h"
#include "study/StudyCardSetCtl.h"
#include "tests/shell/MainWindowFixture.h"

namespace studytest {

// Sunday 10 March 2024, 12:00.
inline const QDateTime kNow(QDate(2024, 3, 10), QTime(12, 0));

inline QString day(int offset) {
    return kNow.date().addDays(offset).toString("yyyyMMdd");
}
inline QString minute(qint64 offsetSecs) {
    return kNow.addSecs(offsetSecs).toString("yyyyMMddHHmm");
}

inline platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

// Notes the files the media commands open; plays nothing.
class NotingAudio : public AudioPlayer {
public:
    QStringList played;
    QString m_AudioFileName() const override { return m_file; }
    int playState() const override { return m_file.isEmpty() ? 1 : 3; }
    void loadAudio(QWidget*, const QString& FileName, bool, bool&) override {
        played << FileName;
        m_file = FileName;
    }
    void PlayPauseSub() override {}
    void RewindAudio() override {}
    void ForwardAudio() override {}
    void CloseAudio() override { m_file.clear(); }
    double GetWmpPosition() const override { return 0; }
    void StopWmp() override {}
    void seek2pos(double) override {}
    void Play() override {}
    void Pause() override {}
    void restart() override {}

private:
    QString m_file;
};

// A card row; the defaults make a new card added yesterday.
struct Row {
    QString front = QStringLiteral("front");
    QString back = QStringLiteral("<p>back</p>");
    QString last = QStringLiteral("0");
    QString due = QStringLiteral("0");
    QString added = day(-1);
    int stars = 0;
    int attempt = 1;
};

class StudyRun {
public:
    // cardSets sets named "Set 1".. with daily limits of 10 new and 10 review cards.
    explicit StudyRun(int cardSets = 1, StudyCardSetCtl* screen = nullptr) : m_run(cardSets), clock(kNow) {
        m_run.window = std::make_unique<IntroFrm>();
        study = screen ? screen : new StudyCardSetCtl;
        m_run.window->setStudyScreen(study);
        MediaMod::InstallAudioPlayer(&audio);
        m_run.window->showMaximized();
    }
    ~StudyRun() {
        m_run.window.reset();
        MediaMod::InstallAudioPlayer(nullptr);
    }

    // Waits for the deferred start (the study screen's editor is loaded then).
    IntroFrm* start() {
        if (!QTest::qWaitFor([this] { return m_run.window->Started(); }, 60000))
            return nullptr;
        for (int set = 1; db().isOpen() && set <= 9; ++set)
            setLimits(set, 10, 10);
        return m_run.window.get();
    }
    IntroFrm* window() const { return m_run.window.get(); }
    QString mediaFolder() const { return m_run.mediaFolder(); }

    static void setLimits(qint32 set, int fresh, int review) {
        db().execute(
            QString("UPDATE CardSets SET NumberOfCardsToStudyTxt=%1, NumberOfCardsToRevisionTxt=%2 WHERE ID=%3")
                .arg(fresh)
                .arg(review)
                .arg(set));
    }
    static void setOptions(qint32 set, bool checkAnswers, bool autoPlay) {
        db().execute(QString("UPDATE CardSets SET CheckAnswes=%1, AutoPlay1stMediaFile=%2 WHERE ID=%3")
                         .arg(checkAnswers ? 1 : 0)
                         .arg(autoPlay ? 1 : 0)
                         .arg(set));
    }
    static void setToday(qint32 set, int fresh, int due) {
        db().execute(QString("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES "
                             "(%1, '%2', %3, %4)")
                         .arg(set)
                         .arg(day(0))
                         .arg(fresh)
                         .arg(due));
    }
    static qint32 addCard(qint32 set, const Row& row) {
        platform::Command insert = db().createCommand(
            "INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, Card_Back, Last_Study_Date, Due_Date, "
            "Addition_Date, Stars, xAttemptNumber, SuspendedCard) VALUES (?,?,?,?,?,?,?,?,0)");
        insert.bindInt32(1, set);
        insert.bindValue(2, row.front);
        insert.bindValue(3, row.back);
        insert.bindValue(4, row.last);
        insert.bindValue(5, row.due);
        insert.bindValue(6, row.added);
        insert.bindInt32(7, row.stars);
        insert.bindInt32(8, row.attempt);
        if (!insert.execute())
            return 0;
        return qint32(db().lastInsertId());
    }
    // A due card: rated three stars three days ago, due an hour ago.
    static Row due(const QString& front = QStringLiteral("due")) {
        Row row;
        row.front = front;
        row.last = day(-3);
        row.due = minute(-3600);
        row.added = day(-9);
        row.stars = 3;
        row.attempt = 2;
        return row;
    }
    // Every column of a card's row as text.
    static QString rowText(qint32 id) {
        platform::Recordset rs = db().openRecordset(QString("SELECT * FROM [Table1] WHERE ID=%1").arg(id));
        QStringList fields;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            for (int column = 0; column < rs.fieldCount(); ++column)
                fields << rs.value(column).toString();
        return fields.join('|');
    }
    static QVariant column(qint32 id, const QString& name) {
        platform::Recordset rs = db().openRecordset(QString("SELECT %1 FROM [Table1] WHERE ID=%2").arg(name).arg(id));
        return rs.recordCount() == 1 && rs.moveFirst() ? rs.value(0) : QVariant();
    }
    // The session counters NEW, DUE, AGAIN.
    static QList<int> counters() {
        platform::Recordset rs = StringMod::LanguageDb().openRecordset("SELECT VALUE FROM StudyTable ORDER BY ID");
        QList<int> values;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            values << rs.value(0).toInt();
        return values;
    }
    static void setCounters(int fresh, int due, int again) {
        StringMod::LanguageDb().execute(QString("UPDATE StudyTable SET VALUE=%1 WHERE TYPE='NEW';UPDATE StudyTable "
                                                "SET VALUE=%2 WHERE TYPE='DUE';UPDATE StudyTable SET VALUE=%3 WHERE "
                                                "TYPE='AGAIN'")
                                            .arg(fresh)
                                            .arg(due)
                                            .arg(again));
    }
    // Today's answers of the set: new, due.
    static QPair<int, int> today(qint32 set) {
        platform::Recordset rs = db().openRecordset(
            QString("SELECT NewCards, DueCards FROM StatisticsTable WHERE CardSetID=%1 AND StudyDate='%2'")
                .arg(set)
                .arg(day(0)));
        return rs.recordCount() == 1 && rs.moveFirst() ? qMakePair(rs.value(0).toInt(), rs.value(1).toInt())
                                                       : qMakePair(0, 0);
    }

    // The set chosen in the list and its overview shown, as the learner opens it.
    void openSet(qint32 set) {
        IntroFrm* w = window();
        w->SelectedCardSetID = set;
        FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(set);
        w->Mode = 1;
        w->Adjustmode();
        w->CalculateAllVariables();
    }
    // Starts a session of the kind on the set, from its overview.
    void startStudy(qint32 set, qint32 kind) {
        openSet(set);
        FormsModule::OpenStudyWindow(kind);
    }
    // Waits for the stars a shown card offers (its pages load first: seconds on a loaded machine).
    bool waitForStars() {
        return QTest::qWaitFor([this] { return study->PassBottomsContainer->isVisible(); }, 60000);
    }

private:
    MainWindowRun m_run;

public:
    testsupport::FixedClock clock;
    NotingAudio audio;
    QPointer<StudyCardSetCtl> study;
};

} // namespace studytest
