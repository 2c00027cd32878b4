/*
 * Drives the main window's recordings-compilation command with the clock pinned: a modal driver
 * answers the day picker, the save dialog and the message boxes in turn, and the written file is
 * compared byte for byte with the joining program run directly on the expected recordings. Tones
 * are generated once into a temporary folder and copied under recording-style names into the media
 * folder, which init() empties before each test along with the discarded-files list. Cases cover
 * which files are taken and in what order, splitting a long list over several command lines, the
 * notices when nothing qualifies, and failures that must leave an existing target untouched.
 */
#include "controls/cmd.h"
#include "media/SelectTapeDateFrm.h"
#include "platform/Clock.h"
#include "shell/RecordingsCompilation.h"
#include "store/SessionMedia.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/NoticeTestKit.h"
#include "tests/media/Mp3TestKit.h"
#include "tests/shell/MainWindowFixture.h"

#include <QDir>
#include <unistd.h>

using namespace mp3test;

namespace {

// The fixed moment the clock reports, so today in the picker and the date in the proposed file
// name never depend on when the test runs.
const QDateTime kNow(QDate(2026, 12, 12), QTime(18, 30));

// Answers the date picker: back so many days, then Ok (or closes it when daysBack < 0).
ModalDriver::Step pickDay(int daysBack) {
    // Returns false for any widget that is not the date picker, so this step answers nothing else.
    return [=](QWidget* w) {
        auto* picker = qobject_cast<SelectTapeDateFrm*>(w);
        if (!picker)
            return false;
        if (daysBack < 0) {
            // Queued, so the reject runs from the picker's own event loop after the step has
            // returned.
            QMetaObject::invokeMethod(picker, "reject", Qt::QueuedConnection);
            return true;
        }
        for (int i = 0; i < daysBack; ++i)
            picker->SubtractCMD_Click();
        // Submit is posted instead of called, so it runs only after the step has returned to the
        // driver.
        QTimer::singleShot(0, picker, [picker] { picker->SubmitCMD_Click(); });
        return true;
    };
}

// Notes that a file dialog opened and cancels it.
ModalDriver::Step noteFileDialog(QStringList* seen) {
    // Meant for cases where no save dialog may appear: any file dialog it meets is recorded in
    // seen, which the test expects to stay empty.
    return [=](QWidget* w) {
        if (!qobject_cast<QFileDialog*>(w))
            return false;
        seen->append(QStringLiteral("file dialog"));
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        return true;
    };
}

} // namespace

// The File menu's recordings compilation on the main window, with the program folder's mp3cat over
// tones placed in the media folder.
class tst_RecordingsCompilation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void joinsTheChosenDaysRecordingsInNameOrder_data();
    void joinsTheChosenDaysRecordingsInNameOrder();
    void recordingsBeyondOneCommandLineStillMakeOneFile();
    void nothingToJoinGivesNoSaveDialog_data();
    void nothingToJoinGivesNoSaveDialog();
    void aFailedRunKeepsTheOldTarget_data();
    void aFailedRunKeepsTheOldTarget();

private:
    // Copies one of the tones into the media folder under that name.
    void place(const QString& tone, const QString& name) {
        // QFile::copy does not overwrite an existing file, so this relies on init() having emptied
        // the media folder; the folder path ends in a separator, so the name is appended directly.
        QVERIFY(QFile::copy(m_tones.path() + "/" + tone, m_run->mediaFolder() + name));
    }
    // What mp3cat itself makes of these media files, in this order.
    QByteArray joinedDirectly(const QStringList& names) {
        // Runs in the media folder with the bare names, which the command's own runs also pass
        // after -o and the output path; a failed run returns a marker that cannot equal real file
        // bytes.
        const QString out = m_tones.path() + "/reference.mp3";
        QFile::remove(out);
        if (runMp3cat(QStringList{"-o", out} + names, m_run->mediaFolder()) != 0)
            return "<mp3cat failed>";
        return bytesOf(out);
    }
    // Runs the command with the steps answering its dialogs; the message boxes' texts are noted.
    void compile(QList<ModalDriver::Step> steps) {
        // The driver lives for the command's whole call, answering modal dialogs with its steps;
        // done() tells whether every step was used.
        ModalDriver driver(std::move(steps));
        m_window->CreateRecordingsMp3();
        QVERIFY2(driver.done(), "every dialog came");
    }
    // Intermediate outputs the command writes in the media folder; none may be left after success
    // or failure.
    QStringList outputsLeft() const { return QDir(m_run->mediaFolder()).entryList({"MnemoraAllG*"}, QDir::Files); }

    QTemporaryDir m_tones;
    QTemporaryDir m_target;
    // Created before the main window so the window reads the fixed time from the start.
    std::unique_ptr<testsupport::FixedClock> m_clock;
    std::unique_ptr<MainWindowRun> m_run;
    IntroFrm* m_window = nullptr;
    // Texts of the message boxes the answer steps met, in order; init() clears it.
    QStringList m_boxes;
};

void tst_RecordingsCompilation::initTestCase() {
    QVERIFY(m_tones.isValid() && m_target.isValid());
    // Three tones of different pitch and length, so a wrong order or a missing file changes the
    // joined bytes; the third also carries a title tag.
    QVERIFY(makeTone(m_tones.path() + "/low.mp3", 0.6, 330, {"-b:a", "48k"}));
    QVERIFY(makeTone(m_tones.path() + "/mid.mp3", 0.4, 550, {"-b:a", "48k"}));
    QVERIFY(makeTone(m_tones.path() + "/high.mp3", 0.3, 880, {"-b:a", "48k", "-metadata", "title=High"}));
    m_clock = std::make_unique<testsupport::FixedClock>(kNow);
    m_run = std::make_unique<MainWindowRun>(1);
    m_window = m_run->start();
    QVERIFY(m_window);
}

void tst_RecordingsCompilation::init() {
    QDir media(m_run->mediaFolder());
    for (const QString& name : media.entryList(QDir::Files))
        QVERIFY(media.remove(name));
    QDir target(m_target.path());
    for (const QString& name : target.entryList(QDir::Files))
        QVERIFY(target.remove(name));
    // The discarded list is global, so clearing it keeps one test's discards from hiding another
    // test's recordings.
    DiscardedMediaFiles.RemoveAll();
    m_boxes.clear();
}

void tst_RecordingsCompilation::cleanup() {
    HelpFrm::instance()->cancelshow();
}

void tst_RecordingsCompilation::joinsTheChosenDaysRecordingsInNameOrder_data() {
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QStringList>("joined");
    // Name order: a blank sorts before any digit, so the name with blanks comes first, and the
    // empty recording is joined too.
    QTest::newRow("today") << 0
                           << QStringList{"r_261212 081500 \"first\" it's-a-take.mp3", "r_261212090000.mp3",
                                          "r_261212093000.mp3", "r_261212101010.mp3"};
    QTest::newRow("the day before") << 1 << QStringList{"r_261211230000.mp3"};
}

void tst_RecordingsCompilation::joinsTheChosenDaysRecordingsInNameOrder() {
    QFETCH(int, daysBack);
    QFETCH(QStringList, joined);
    // Listed out of order on purpose; names with blanks, quotes and dashes reach mp3cat as they are.
    place("mid.mp3", "r_261212093000.mp3");
    place("low.mp3", "r_261212090000.mp3");
    place("high.mp3", "r_261212 081500 \"first\" it's-a-take.mp3");
    QVERIFY(testsupport::writeFile(m_run->mediaFolder() + "r_261212101010.mp3", "")); // stopped at once
    place("high.mp3", "r_261212120000.mp3"); // dropped from its card in this run
    DiscardedMediaFiles.Add("r_261212120000.mp3", "r_261212120000.mp3");
    // A recording of the day before, one of the next day, one with another prefix and a .wav file;
    // none may join today's list, and only the first joins the day before.
    place("low.mp3", "r_261211230000.mp3");
    place("mid.mp3", "r_261213000000.mp3");
    place("mid.mp3", "x_261212090000.mp3");
    place("low.mp3", "r_261212.wav");
    // The learner's old file there is replaced after the dialog's own question.
    const QString target = m_target.path() + "/Day.mp3";
    QVERIFY(testsupport::writeFile(target, "the learner's old file"));

    QStringList proposed;
    // Steps in the order the command raises dialogs: picker, save dialog, the overwrite question
    // answered Yes, then the closing message box.
    compile({pickDay(daysBack), typeFileName(target, &proposed), answerQuestion(QMessageBox::Yes, &m_boxes),
             answerQuestion(QMessageBox::Ok, &m_boxes)});
    // Today's date, whatever day was chosen.
    QCOMPARE(proposed, QStringList{"Recordings File 2026-12-12.mp3"});
    QCOMPARE(m_boxes.last(), QString("The recordings file is created successfully."));
    // Byte equality with the direct run shows both which files were taken and their order; a
    // positive duration shows the result is playable frames.
    QVERIFY(bytesOf(target) == joinedDirectly(joined));
    QVERIFY(framesDuration(target) > 0);
    QCOMPARE(outputsLeft(), QStringList());
    QVERIFY(QFileInfo::exists(m_run->mediaFolder() + "_1sec.mp3"));
    // The window's busy state is cleared again once the run ends.
    QVERIFY(!m_window->Busy());
}

void tst_RecordingsCompilation::recordingsBeyondOneCommandLineStillMakeOneFile() {
    QStringList names;
    const QString tones[] = {"low.mp3", "mid.mp3", "high.mp3"};
    for (int i = 0; i < 150; ++i) {
        // Each name is r_261212, a three-digit index, an underscore, 110 x's and .mp3, 126
        // characters; 150 of them, about 19,000 characters with blanks, cannot fit one
        // 8000-character command line.
        names << QStringLiteral("r_261212%1_%2.mp3").arg(i, 3, 10, QChar('0')).arg(QString(110, QChar('x')));
        place(tones[i % 3], names.last());
    }
    const QString target = m_target.path() + "/All.mp3";
    compile({pickDay(0), typeFileName(target), answerQuestion(QMessageBox::Ok, &m_boxes)});
    QCOMPARE(m_boxes, QStringList{"The recordings file is created successfully."});

    // Each run is a command line of its own under the limit, and together they hold every recording.
    QVERIFY(FileHandlingMod::Mp3CatCommands.size() >= 2);
    QStringList batched;
    for (const QStringList& run : std::as_const(FileHandlingMod::Mp3CatCommands)) {
        // Each run names the same output after -o, and the remaining arguments of all runs, in
        // order, must equal the full list of names.
        QCOMPARE(run.mid(0, 2), (QStringList{"-o", m_run->mediaFolder() + "MnemoraAllG.mp3"}));
        // The length counted is the program path plus the arguments joined by blanks, and it must
        // stay at or below 8000 characters.
        QVERIFY((BaseMod::AppFolder + "mp3cat " + run.join(' ')).size() <= 8000);
        batched += run.mid(2);
    }
    QCOMPARE(batched, names);
    QVERIFY(bytesOf(target) == joinedDirectly(names));
    QCOMPARE(outputsLeft(), QStringList());
}

void tst_RecordingsCompilation::nothingToJoinGivesNoSaveDialog_data() {
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QString>("notice");
    // The picker is closed: no notice and no save dialog.
    QTest::newRow("picker closed") << -1 << QString();
    // Two days back holds no recording, so only the notice appears.
    QTest::newRow("only other days") << 2 << "There is no voice recordings at selected date!";
    // Today's only recording is discarded, so today counts as empty too.
    QTest::newRow("all discarded") << 0 << "There is no voice recordings at selected date!";
}

void tst_RecordingsCompilation::nothingToJoinGivesNoSaveDialog() {
    QFETCH(int, daysBack);
    QFETCH(QString, notice);
    place("low.mp3", "r_261212090000.mp3");
    DiscardedMediaFiles.Add("r_261212090000.mp3", "r_261212090000.mp3");
    place("low.mp3", "r_261211090000.mp3");
    QStringList seen;
    {
        ModalDriver driver({pickDay(daysBack), noteFileDialog(&seen)});
        m_window->CreateRecordingsMp3();
        // The notice the window shows must be the expected one; the short wait gives a wrongly
        // opened save dialog time to appear before the driver goes.
        QCOMPARE(TakeNotice(m_window).text, notice);
        QTest::qWait(300);
    }
    QCOMPARE(seen, QStringList());
}

void tst_RecordingsCompilation::aFailedRunKeepsTheOldTarget_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("a recording that is no MP3") << "no mp3";
    QTest::newRow("mp3cat exits with 1") << "failing mp3cat";
    QTest::newRow("mp3cat missing") << "no mp3cat";
    QTest::newRow("target folder not writable") << "read-only folder";
}

void tst_RecordingsCompilation::aFailedRunKeepsTheOldTarget() {
    QFETCH(QString, damage);
    place("low.mp3", "r_261212090000.mp3");
    place("mid.mp3", "r_261212093000.mp3");
    QString folder = m_target.path();
    std::unique_ptr<QTemporaryDir> program;
    // The program folder is global: the scope guard restores it and makes the locked folder
    // writable again even when a check fails early, so the temporary folder can be removed.
    const QString realProgram = BaseMod::AppFolder;
    const auto restore = qScopeGuard([&] {
        BaseMod::AppFolder = realProgram;
        QFile::setPermissions(m_target.path() + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (damage == "no mp3") {
        // A recording of the day whose content is not audio, joined between the two real ones by
        // name order.
        QVERIFY(testsupport::writeFile(m_run->mediaFolder() + "r_261212091500.mp3", "<html>not audio</html>"));
    } else if (damage == "failing mp3cat" || damage == "no mp3cat") {
        program = std::make_unique<QTemporaryDir>();
        // The program folder moves to an empty temporary folder; for the missing case nothing is
        // put there.
        BaseMod::AppFolder = program->path() + "/";
        if (damage == "failing mp3cat") {
            // A shell script that exits with 1, made readable and executable for its owner.
            QVERIFY(testsupport::writeFile(BaseMod::AppFolder + "mp3cat", "#!/bin/sh\nexit 1\n"));
            QFile::setPermissions(BaseMod::AppFolder + "mp3cat", QFile::ReadOwner | QFile::ExeOwner);
        }
    } else {
        // The superuser ignores permission bits, so this case could not fail there.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        folder = m_target.path() + "/locked";
        QVERIFY(QDir().mkpath(folder));
    }
    const QString target = folder + "/Day.mp3";
    QVERIFY(testsupport::writeFile(target, "the learner's old file"));
    if (damage == "read-only folder")
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    compile({pickDay(0), typeFileName(target), answerQuestion(QMessageBox::Yes, &m_boxes),
             answerQuestion(QMessageBox::Ok, &m_boxes)});
    QCOMPARE(m_boxes.last(), QString("Sorry, The process failed!!!"));
    // Whichever step failed, the learner's old content must still be in the target.
    QCOMPARE(testsupport::readFile(target), QByteArray("the learner's old file"));
    QCOMPARE(outputsLeft(), QStringList());
    QVERIFY(!m_window->Busy());
}

QTEST_MAIN(tst_RecordingsCompilation)
#include "tst_recordingscompilation.moc"
