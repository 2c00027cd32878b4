// Voice recordings: the recorder program alone, and the recording window running it from a program
// folder against a generated 48 kHz tone, over a real editor page that holds the marker. The data
// folder's path holds blanks and non-ASCII letters throughout.

#include "controls/FormsModule.h"
#include "controls/PlainTextBox.h"
#include "controls/cmd.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorHooks.h"
#include "editor/InsertRecordFileFrm.h"
#include "editor/NewEditor.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "tests/controls/ModalDriver.h"
#include "tests/editor/RecorderTestKit.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

// The record button's enabled state at each of its changes, with the recording time shown then.
class EnabledChanges : public QObject {
public:
    EnabledChanges(cmd* button, QLabel* time) : m_button(button), m_time(time) { button->installEventFilter(this); }
    QStringList changes;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            changes << (m_button->Enabled() ? QStringLiteral("enabled ") : QStringLiteral("disabled ")) +
                           m_time->text();
        return false;
    }

private:
    cmd* m_button;
    QLabel* m_time;
};

QString lastRecord() {
    return platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("lastRecord"), QStringLiteral("<none>"));
}

// codec, sample rate and duration of a media file as ffprobe reads them.
struct Probe {
    QString codec;
    int rate = 0;
    double seconds = 0;
};

Probe probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name,sample_rate",
                                              "-show_entries", "format=duration", "-of", "default=nw=1", path});
    ffprobe.waitForFinished(30000);
    Probe result;
    for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("codec_name="))
            result.codec = value;
        else if (line.startsWith("sample_rate="))
            result.rate = value.toInt();
        else if (line.startsWith("duration="))
            result.seconds = value.toDouble();
    }
    return result;
}

// The ffmpeg children of a process, from /proc.
QList<qint64> ffmpegChildren(qint64 parent) {
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (text.contains("(ffmpeg)") && fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

// Gone, or a zombie that nobody of ours will reap.
bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

ModalDriver::Step answer(QMessageBox::StandardButton button, QStringList* texts) {
    return answerQuestion(button, texts);
}

} // namespace

class tst_Recording : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recorderRefusesWrongCommandLines_data();
    void recorderRefusesWrongCommandLines();
    void recorderFinishesTheFileWhenItsInputEnds();
    void recorderStoppedBeforeAnySoundMakesNoFile();
    void recorderKeepsNoMoreThanTheTimeItRecorded();
    void killedRecorderLeavesNoFfmpeg();

    void recordAndStop();
    void restartRecordsTheSameFileAgain();
    void cancel_data();
    void cancel();
    void failingRecorder_data();
    void failingRecorder();
    void recorderIgnoringStopIsKilled();
    void recorderStoppedFromOutsideKeepsItsFile();
    void programEndDuringARecording_data();
    void programEndDuringARecording();
    void programEndWhileTheWindowAsks();
    void recorderEndsWhileTheWindowAsks_data();
    void recorderEndsWhileTheWindowAsks();

private:
    // Puts a recorder of the test's own in place of the real one.
    void useRecorderScript(const QByteArray& script);
    InsertRecordFileFrm* startRecording();
    bool hasMarker(const QString& name) { return m_ed->getBackData().contains("M, " + name); }

    testsupport::TempSettings m_settings;
    QTemporaryDir m_root;
    QString m_program;  // the program folder with the real recorder and the tone as its input, ending in "/"
    QString m_recorder; // the recorder program itself
    QString m_fixtures; // MP3 files made by ffmpeg: "tone.mp3" (10 s), "short.mp3" (0.3 s), "header.mp3" (no frame)
    QTimer m_failureWatch;
    QString m_unexpected;
    QWidget m_window;
    NewEditor* m_ed = nullptr;
    QPointer<InsertRecordFileFrm> m_dialog;
};

void tst_Recording::initTestCase() {
    QVERIFY(m_root.isValid());
    m_program = m_root.path() + QStringLiteral("/program/");
    QVERIFY(QDir().mkpath(m_program));
    const QString data = m_root.path() + QStringLiteral("/Données d'été 1/ZorvekData/");
    QVERIFY(QDir().mkpath(data + "J"));
    BaseMod::SetDataPath(data);
    BaseMod::AppFolder = m_program;
    m_fixtures = m_root.path() + QStringLiteral("/fixtures/");
    QVERIFY(QDir().mkpath(m_fixtures));
    for (const auto& [name, seconds] : {std::pair{"tone.mp3", "10"}, {"short.mp3", "0.3"}, {"header.mp3", "0"}}) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", seconds, "-c:a",
                      "libmp3lame", "-f", "mp3", m_fixtures + name});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }

    m_window.setObjectName(QStringLiteral("DisplayCardFrm"));
    m_window.resize(760, 560);
    auto* notices = new QLabel(&m_window);
    notices->setObjectName(QStringLiteral("notificationLBL"));
    notices->setGeometry(300, 20, 1, 1);
    auto* plain = new PlainTextBox(&m_window);
    plain->hide();
    plain->loadControl();
    auto* clip = new ClipboardCtl(&m_window);
    clip->hide();
    clip->PlainTextBox1 = plain;
    clip->loadControl();
    ClipboardCtl1 = clip;
    m_ed = new NewEditor(&m_window);
    m_ed->setObjectName(QStringLiteral("NewEditor1"));
    m_ed->setEditorType(1);
    m_ed->resize(740, 500);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    m_ed->loadControls();
    QVERIFY(m_ed->loaded);
    EditorHooks::OpenRecordingWindow() = InsertRecordFileFrm::Open;
}

void tst_Recording::init() {
    // A failure nobody answers would hold the test until its time runs out: told at once instead.
    m_unexpected.clear();
    m_failureWatch.callOnTimeout(this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->text().startsWith("The recording could not be made.") &&
            QLatin1String(QTest::currentTestFunction()) != QLatin1String("failingRecorder")) {
            m_unexpected = box->text();
            box->close();
        }
    });
    m_failureWatch.start(200);
    m_recorder = recordertest::InstallToneRecorder(m_program);
    QVERIFY(!m_recorder.isEmpty());
    m_ed->setBackData(QStringLiteral("<p>back</p>"));
    platform::SaveSetting("Settings", "lastRecord", "before");
}

void tst_Recording::cleanup() {
    m_failureWatch.stop();
    m_failureWatch.disconnect();
    // A failed check may leave a question open.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    if (m_dialog) {
        m_dialog->RecordingFinished = true;
        m_dialog->close();
        QTRY_VERIFY(!m_dialog);
    }
    FormsModule::RecordingDialogOpen = false;
    QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected));
}

void tst_Recording::useRecorderScript(const QByteArray& script) {
    QVERIFY(recordertest::InstallScriptedRecorder(m_program, script));
}

InsertRecordFileFrm* tst_Recording::startRecording() {
    m_ed->insert_record_file();
    m_dialog = qobject_cast<InsertRecordFileFrm*>(FormsModule::RecordingDialog.data());
    return m_dialog;
}

// ---- the recorder alone ----------------------------------------------------------------------------------------

void tst_Recording::recorderRefusesWrongCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString out = "--out=" + QDir::tempPath() + "/never-written.mp3";
    QTest::newRow("nothing") << QStringList() << "--record is missing";
    QTest::newRow("unknown option") << QStringList{"--record", "--loud", out} << "unknown option \"--loud\"";
    QTest::newRow("two words") << QStringList{"--record", "--out", "x.mp3"} << "unknown option \"--out\"";
    QTest::newRow("no --out") << QStringList{"--record", "--rate=48000"} << "--out=<file> is missing";
    QTest::newRow("empty --out") << QStringList{"--record", "--out="} << "--out needs a file path";
    QTest::newRow("bad rate") << QStringList{"--record", "--rate=fast", out} << "invalid sample rate";
    QTest::newRow("existing file") << QStringList{"--record", "--out=EXISTING"} << "exists (use --overwrite)";
}

void tst_Recording::recorderRefusesWrongCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString existing = m_root.path() + "/existing.mp3";
    QVERIFY(testsupport::writeFile(existing, "keep me"));
    arguments.replaceInStrings("EXISTING", existing);
    QProcess recorder;
    recorder.start(m_recorder, arguments);
    QVERIFY(recorder.waitForFinished(30000));
    QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
    QCOMPARE(recorder.exitCode(), 2);
    const QString error = QString::fromUtf8(recorder.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(testsupport::readFile(existing), QByteArray("keep me"));
}

void tst_Recording::recorderFinishesTheFileWhenItsInputEnds() {
    // An existing file is replaced with --overwrite; a path with blanks and a leading "-" stays one file.
    const QString out = m_root.path() + "/-tone one.mp3";
    QVERIFY(testsupport::writeFile(out, "old"));
    QProcess recorder;
    recorder.start(m_recorder, {"--record", "--overwrite", "--rate=48000", "--out=" + out});
    QVERIFY(recorder.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 4000, 60000);
    recorder.closeWriteChannel();
    QVERIFY(recorder.waitForFinished(30000));
    QCOMPARE(recorder.exitCode(), 0);
    const Probe file = probe(out);
    QCOMPARE(file.codec, QStringLiteral("mp3"));
    QCOMPARE(file.rate, 48000);
    QVERIFY2(file.seconds > 0.2, qPrintable(QString::number(file.seconds)));
}

void tst_Recording::recorderStoppedBeforeAnySoundMakesNoFile() {
    // An input that gives nothing yet: a pipe that nobody writes.
    const QString fifo = m_root.path() + "/silent input";
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const auto removeFifo = qScopeGuard([&] { QFile::remove(fifo); });
    QVERIFY(testsupport::writeFile(m_program + "fmedia.conf", "input = s16le " + QFile::encodeName(fifo) + "\n"));
    const QString out = m_root.path() + "/never.mp3";
    QProcess recorder;
    recorder.start(m_recorder, {"--record", "--out=" + out});
    QVERIFY(recorder.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!ffmpegChildren(recorder.processId()).isEmpty(), 30000);
    recorder.write("s");
    QVERIFY(recorder.waitForFinished(30000));
    QCOMPARE(recorder.exitCode(), 1);
    const QString error = QString::fromUtf8(recorder.readAllStandardError());
    QVERIFY2(error.contains("gave no sound before the stop"), qPrintable(error));
    QVERIFY(!recorder.readAllStandardOutput().contains("recording"));
    QVERIFY(!QFileInfo::exists(out));
}

void tst_Recording::recorderKeepsNoMoreThanTheTimeItRecorded() {
    // An input that hands over sound far faster than it could have been spoken (as some sound servers hand
    // over what they buffered): the file holds no more than the time from the start to the stop.
    QVERIFY(testsupport::writeFile(m_program + "fmedia.conf",
                                   "input = lavfi sine=frequency=440:sample_rate=48000\nrealtime = no\n"));
    const QString out = m_root.path() + "/in step.mp3";
    QElapsedTimer clock;
    clock.start();
    QProcess recorder;
    recorder.start(m_recorder, {"--record", "--overwrite", "--out=" + out});
    QVERIFY(recorder.waitForStarted(30000));
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += recorder.readAllStandardOutput()).contains("Mnra_fmedia: recording"),
                              qPrintable(recorder.readAllStandardError()), 30000);
    QElapsedTimer recording;
    recording.start();
    QTRY_VERIFY_WITH_TIMEOUT(recording.elapsed() >= 1000, 30000);
    recorder.write("s");
    QVERIFY(recorder.waitForFinished(60000));
    const double seconds = clock.elapsed() / 1000.0;
    QCOMPARE(recorder.exitCode(), 0);
    const Probe file = probe(out);
    QVERIFY2(file.seconds > 0.9 && file.seconds < seconds + 0.5,
             qPrintable(QStringLiteral("%1 s in the file, %2 s in all").arg(file.seconds).arg(seconds)));
}

void tst_Recording::killedRecorderLeavesNoFfmpeg() {
    QProcess recorder;
    recorder.start(m_recorder, {"--record", "--out=" + m_root.path() + "/killed.mp3"});
    QVERIFY(recorder.waitForStarted(30000));
    QList<qint64> children;
    QTRY_VERIFY_WITH_TIMEOUT(!(children = ffmpegChildren(recorder.processId())).isEmpty(), 30000);
    ::kill(pid_t(recorder.processId()), SIGKILL);
    QVERIFY(recorder.waitForFinished(30000));
    for (qint64 child : children)
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 30000);
}

// ---- the recording window ---------------------------------------------------------------------------------------

void tst_Recording::recordAndStop() {
    QElapsedTimer sinceStart;
    sinceStart.start();
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QCOMPARE(path, BaseMod::MediaFolder + name);
    QVERIFY(FormsModule::RecordingDialogOpen);
    QCOMPARE(FormsModule::RecordingDialogParent.data(), &m_window);
    QCOMPARE(dialog->Parent.data(), &m_window);
    QCOMPARE(dialog->parentWidget(), &m_window);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QVERIFY(hasMarker(name));

    // Started: the recorder of the program folder, each argument a word of its own.
    QVERIFY(dialog->Recorder);
    QCOMPARE(dialog->Recorder->program(), m_program + "Mnra_fmedia");
    QCOMPARE(dialog->Recorder->arguments(), (QStringList{"--record", "--overwrite", "--rate=48000", "--out=" + path}));
    QCOMPARE(dialog->Recorder->workingDirectory(), m_program);
    QCOMPARE(dialog->CaptionW(), QStringLiteral("Recording..."));
    // The title is read whole beside the frame's icon and buttons (well over the 177 pixels that clipped
    // it under a common window manager), and the controls stay inside the window, in its middle.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    QVERIFY(dialog->width() >= title.horizontalAdvance(dialog->CaptionW()) + 7 * title.height());
    QRect controls;
    for (QWidget* control : {static_cast<QWidget*>(dialog->RecordCmd), static_cast<QWidget*>(dialog->RestartCmd),
                             static_cast<QWidget*>(dialog->RecordingDurationLBL)})
        controls |= control->geometry();
    QVERIFY(dialog->rect().contains(controls));
    QVERIFY(qAbs(controls.center().x() - dialog->rect().center().x()) <= dialog->width() / 8);
    QVERIFY(!dialog->RecordCmd->Enabled());
    QVERIFY(!dialog->RecordingDurationLBL->isVisible());
    QVERIFY(dialog->RestartCmd->Enabled());
    QCOMPARE(lastRecord(), path);

    // The first tick: the stop face, the first second, the button usable.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->RecordCmd->Enabled(), 30000);
    QVERIFY(dialog->RecordingStarted);
    QVERIFY(dialog->RecordingDurationLBL->isVisible());
    QCOMPARE(dialog->RecordingDurationLBL->text(), QStringLiteral("00:00:01"));
    QCOMPARE(dialog->RecordCmd->PictureNormal().pixelSize(), QSize(35, 35));

    // One recording at a time.
    const QString back = m_ed->getBackData();
    m_ed->insert_record_file();
    QCOMPARE(FormsModule::RecordingDialog.data(), dialog);
    QCOMPARE(m_ed->getBackData(), back);

    // A loaded machine may start the recording late: two seconds of sound before the stop.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->SoundMs() >= 2000, 30000);
    const double sound = dialog->SoundMs() / 1000.0;
    QTest::mouseClick(dialog->RecordCmd, Qt::LeftButton);
    // Gone without a question.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 30000);
    const double sinceStartSeconds = sinceStart.elapsed() / 1000.0;
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QVERIFY(!FormsModule::RecordingDialog);
    QCOMPARE(lastRecord(), QString());
    QVERIFY(hasMarker(name));
    const Probe file = probe(path);
    QCOMPARE(file.codec, QStringLiteral("mp3"));
    QCOMPARE(file.rate, 48000);
    // All the sound up to the stop, and no more than the time the recorder ran.
    QVERIFY2(file.seconds > sound - 0.5 && file.seconds < sinceStartSeconds + 0.5,
             qPrintable(QStringLiteral("%1 s in the file, %2 s of sound before the stop, %3 s in all")
                            .arg(file.seconds)
                            .arg(sound)
                            .arg(sinceStartSeconds)));
}

void tst_Recording::restartRecordsTheSameFileAgain() {
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString path = dialog->RecordFilePath;
    // About five seconds of audio, so that the second recording's length tells the two apart.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 40000, 60000);

    // No: the recording goes on.
    QStringList texts;
    const QProcess* first = dialog->Recorder;
    {
        ModalDriver no({answer(QMessageBox::No, &texts)});
        QTest::mouseClick(dialog->RestartCmd, Qt::LeftButton);
        QTRY_VERIFY(no.done());
    }
    QCOMPARE(texts, QStringList{"Are you sure you want to restart recording?"});
    QCOMPARE(dialog->Recorder, first);
    QCOMPARE(dialog->Recorder->state(), QProcess::Running);

    // Yes: the same file from the start. The button goes off at the restart and on after the new
    // recording's first second; the changes are noted as they come, since starting the new recorder may
    // take longer than that second on a loaded machine.
    platform::SaveSetting("Settings", "lastRecord", "changed");
    EnabledChanges button(dialog->RecordCmd, dialog->RecordingDurationLBL);
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    {
        ModalDriver yes({answer(QMessageBox::Yes, &texts)});
        QTest::mouseClick(dialog->RestartCmd, Qt::LeftButton);
        QTRY_VERIFY(yes.done());
    }
    QTRY_VERIFY(dialog->Recorder && dialog->Recorder != first);
    // The new recorder replaces the file before its ffmpeg starts.
    const qint64 second = dialog->Recorder->processId();
    QTRY_VERIFY_WITH_TIMEOUT(!ffmpegChildren(second).isEmpty(), 30000);
    QCOMPARE(dialog->RecordFilePath, path);
    QCOMPARE(lastRecord(), path);
    QVERIFY(dialog->RecordingStarted);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->RecordCmd->Enabled(), 30000);
    QCOMPARE(button.changes.size(), 2);
    QVERIFY2(button.changes.first().startsWith(QStringLiteral("disabled ")), qPrintable(button.changes.first()));
    QCOMPARE(button.changes.last(), QStringLiteral("enabled 00:00:01"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 6000, 30000);
    dialog->StopRecording();
    QTRY_VERIFY(!m_dialog);
    const double sinceRestartSeconds = sinceRestart.elapsed() / 1000.0;
    const Probe file = probe(path);
    QCOMPARE(file.codec, QStringLiteral("mp3"));
    // The new recording only: no longer than the time from the restart to the recorder's end, where the
    // first recording's five seconds before the restart would make it longer. (A stop on a loaded
    // machine may take seconds to reach the recorder, so the dialog's own count is no bound.)
    QVERIFY2(
        file.seconds > 0.5 && file.seconds < sinceRestartSeconds + 0.5,
        qPrintable(
            QStringLiteral("%1 s in the file, %2 s since the restart").arg(file.seconds).arg(sinceRestartSeconds)));
}

void tst_Recording::cancel_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

void tst_Recording::cancel() {
    QFETCH(bool, byEscape);
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 30000);
    const auto ask = [&] {
        if (byEscape) {
            QTest::keyPress(dialog, Qt::Key_Escape);
            QTest::keyRelease(dialog, Qt::Key_Escape);
        } else {
            dialog->close();
        }
    };
    QStringList texts;
    {
        ModalDriver no({answer(QMessageBox::No, &texts)});
        ask();
        QTRY_VERIFY(no.done());
    }
    QCOMPARE(texts, QStringList{"Are you sure you want to cancel recording?"});
    QVERIFY(m_dialog && dialog->isVisible());
    QCOMPARE(dialog->Recorder->state(), QProcess::Running);
    QVERIFY(FormsModule::RecordingDialogOpen);

    {
        ModalDriver yes({answer(QMessageBox::Yes, &texts)});
        ask();
        QTRY_VERIFY(yes.done());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 30000);
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!hasMarker(name));
    QVERIFY(m_ed->getBackData().contains("back"));
    QCOMPARE(lastRecord(), path);
}

void tst_Recording::failingRecorder_data() {
    QTest::addColumn<QByteArray>("script"); // empty: no recorder at all; FIXTURES/ is the fixtures' folder
    QTest::addColumn<QString>("reason");
    // Rows named "stops ..." are stopped by the learner; the others end on their own.
    const QByteArray out = "#!/bin/sh\nfor a; do case \"$a\" in --out=*) out=\"${a#--out=}\";; esac; done\n";
    QTest::newRow("missing program") << QByteArray() << "recorder program could not be started";
    QTest::newRow("ends at once") << QByteArray("#!/bin/sh\necho 'Mnra_fmedia: no input device' >&2\nexit 1\n")
                                  << "no input device";
    QTest::newRow("ends well with a header only") << out + "cp FIXTURES/header.mp3 \"$out\"\n"
                                                  << "recorder wrote no audio";
    // The count and the stop button begin with the recorder's word that its sound has come.
    const QByteArray sound = "echo 'Mnra_fmedia: recording'\n";
    QTest::newRow("stops without a file") << "#!/bin/sh\n" + sound + "exec head -c 1 >/dev/null\n"
                                          << "recorder wrote no audio";
    QTest::newRow("stops with a header only") << out + sound + "head -c 1 >/dev/null\ncp FIXTURES/header.mp3 \"$out\"\n"
                                              << "recorder wrote no audio";
    QTest::newRow("stops with less than it recorded")
        << out + sound + "head -c 1 >/dev/null\ncp FIXTURES/short.mp3 \"$out\"\n"
        << "The file holds 0.3 s of sound of the";
    QTest::newRow("stops with its reason")
        << "#!/bin/sh\n" + sound + "head -c 1 >/dev/null\necho 'Mnra_fmedia: the input gave nothing' >&2\nexit 1\n"
        << "the input gave nothing";
}

void tst_Recording::failingRecorder() {
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    if (script.isEmpty())
        QFile::remove(m_program + "Mnra_fmedia");
    else
        useRecorderScript(script.replace("FIXTURES/", QFile::encodeName(m_fixtures)));
    QStringList texts;
    ModalDriver told({answer(QMessageBox::Ok, &texts)});
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QVERIFY(hasMarker(name));
    if (QLatin1String(QTest::currentDataTag()).startsWith(QLatin1String("stops"))) {
        QTRY_VERIFY_WITH_TIMEOUT(dialog->RecordCmd->Enabled(), 30000);
        // Four seconds of what the recorder called sound, of which the file holds far less.
        if (QLatin1String(QTest::currentDataTag()).contains(QLatin1String("less")))
            QTRY_VERIFY_WITH_TIMEOUT(dialog->SoundMs() >= 4000, 30000);
        QTest::mouseClick(dialog->RecordCmd, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(told.done(), 30000);
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.at(0).startsWith("The recording could not be made.") && texts.at(0).contains(reason),
             qPrintable(texts.at(0)));
    QTRY_VERIFY(!m_dialog);
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QVERIFY(!hasMarker(name));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(lastRecord(), QString());
}

void tst_Recording::recorderIgnoringStopIsKilled() {
    // Writes ten seconds of sound, then neither reads its input nor ends.
    useRecorderScript("#!/bin/sh\nfor a; do case \"$a\" in --out=*) out=\"${a#--out=}\";; esac; done\n"
                      "cp '" +
                      QFile::encodeName(m_fixtures) +
                      "tone.mp3' \"$out\"\necho 'Mnra_fmedia: recording'\nexec sleep 600\n");
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QTRY_VERIFY_WITH_TIMEOUT(dialog->RecordCmd->Enabled() && QFileInfo(path).size() > 0, 30000);
    const qint64 pid = dialog->Recorder->processId();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog->RecordCmd, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 60000);
    QVERIFY(clock.elapsed() >= InsertRecordFileFrm::StopWaitMs - 500);
    QVERIFY(processGone(pid));
    // What it wrote is kept.
    QCOMPARE(testsupport::readFile(path), testsupport::readFile(m_fixtures + "tone.mp3"));
    QVERIFY(hasMarker(name));
    QCOMPARE(lastRecord(), QString());
}

void tst_Recording::recorderStoppedFromOutsideKeepsItsFile() {
    // A recorder stopped by a signal of someone else's finishes its file and ends well: the recording stays.
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 6000, 30000);
    QVERIFY(::kill(pid_t(dialog->Recorder->processId()), SIGTERM) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 30000);
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QVERIFY(hasMarker(name));
    QCOMPARE(probe(path).codec, QStringLiteral("mp3"));
    QCOMPARE(lastRecord(), QString());
}

void tst_Recording::programEndDuringARecording_data() {
    QTest::addColumn<QString>("how");
    // The program's end closes the window while its recorder records.
    QTest::newRow("window closed") << "close";
    // A session's end signals every process: the recorder and its ffmpegs end on their own as the window
    // closes.
    QTest::newRow("every process signalled") << "signal all";
    // The recorder fails with its reason meanwhile.
    QTest::newRow("recorder fails") << "fail";
}

// Nobody answers at the program's end: no question and no message shows, and the recording is kept
// whole or dropped with its marker, never left half.
void tst_Recording::programEndDuringARecording() {
    QFETCH(QString, how);
    if (how == "fail")
        useRecorderScript("#!/bin/sh\necho 'Mnra_fmedia: recording'\nsleep 1\necho 'Mnra_fmedia: lost' >&2\nexit 1\n");
    QStringList shown;
    QTimer boxes;
    boxes.callOnTimeout([&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown << (box ? box->text() : modal->objectName());
            modal->close();
        }
    });
    boxes.start(50);
    const auto notEnding = qScopeGuard([] { FormsModule::ProgramEnding = false; });
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    if (how == "fail")
        FormsModule::ProgramEnding = true;
    else
        QTRY_VERIFY_WITH_TIMEOUT(dialog->SoundMs() >= 2000, 30000);
    const double sound = dialog->SoundMs() / 1000.0;
    FormsModule::ProgramEnding = true;
    if (how == "signal all") {
        const qint64 recorder = dialog->Recorder->processId();
        for (qint64 ffmpeg : ffmpegChildren(recorder))
            ::kill(pid_t(ffmpeg), SIGTERM);
        ::kill(pid_t(recorder), SIGTERM);
    }
    if (how != "fail")
        dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 60000);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(" | ")));
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QCOMPARE(lastRecord(), QString());
    const double plays = QFileInfo::exists(path) ? probe(path).seconds : 0;
    if (how == "close") {
        QVERIFY2(plays > sound - 0.5, qPrintable(QStringLiteral("%1 s of %2 s").arg(plays).arg(sound)));
        QVERIFY(hasMarker(name));
    } else if (QFileInfo::exists(path)) {
        QVERIFY2(plays >= sound - qMax(1.5, sound * 0.15),
                 qPrintable(QStringLiteral("%1 s of %2 s").arg(plays).arg(sound)));
        QVERIFY(hasMarker(name));
    } else {
        QVERIFY(!hasMarker(name));
    }
    if (how == "fail")
        QVERIFY(!QFileInfo::exists(path));
}

// The learner closed the window, and its question is open when the program's end comes: the end closes
// the question and decides the recording at once, before the windows under it save their cards; the
// learner's close then goes through without a wait of its own.
void tst_Recording::programEndWhileTheWindowAsks() {
    const auto notEnding = qScopeGuard([] { FormsModule::ProgramEnding = false; });
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QTRY_VERIFY_WITH_TIMEOUT(dialog->SoundMs() >= 2000, 30000);
    double sound = 0;
    bool decidedAtOnce = false;
    bool asked = false;
    QTimer end;
    end.callOnTimeout([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->text() != "Are you sure you want to cancel recording?")
            return;
        end.stop();
        asked = true;
        sound = dialog->SoundMs() / 1000.0;
        FormsModule::ProgramEnding = true;
        box->close();
        InsertRecordFileFrm::CloseForProgramEnd();
        decidedAtOnce = m_dialog && m_dialog->RecordingFinished && !FormsModule::RecordingDialog &&
                        !FormsModule::RecordingDialogOpen && !m_dialog->Recorder && QFileInfo::exists(path);
    });
    end.start(20);
    dialog->close();
    QVERIFY(asked);
    QVERIFY(decidedAtOnce);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 30000);
    QCOMPARE(lastRecord(), QString());
    const double plays = probe(path).seconds;
    QVERIFY2(plays > sound - 0.5, qPrintable(QStringLiteral("%1 s of %2 s").arg(plays).arg(sound)));
    QVERIFY(hasMarker(name));
}

void tst_Recording::recorderEndsWhileTheWindowAsks_data() {
    QTest::addColumn<QString>("question");
    QTest::newRow("restart") << "restart";
    QTest::newRow("cancel") << "cancel";
}

// The recorder ends on its own (stopped from outside) while the window asks the learner: the recording is
// kept as at any such end, the window goes with its question, or at the answer, and nothing is deleted
// twice.
void tst_Recording::recorderEndsWhileTheWindowAsks() {
    QFETCH(QString, question);
    InsertRecordFileFrm* dialog = startRecording();
    QVERIFY(dialog);
    const QString name = dialog->RecordFileName;
    const QString path = dialog->RecordFilePath;
    QTRY_VERIFY_WITH_TIMEOUT(dialog->SoundMs() >= 2000 && dialog->RestartCmd->Enabled(), 30000);
    const QString text = question == "restart" ? "Are you sure you want to restart recording?"
                                               : "Are you sure you want to cancel recording?";
    QPointer<QMessageBox> asked;
    QStringList others;
    QTimer watch;
    watch.callOnTimeout([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->text() != text) {
            others << box->text();
            box->close();
        } else if (!asked) {
            asked = box;
            ::kill(pid_t(dialog->Recorder->processId()), SIGTERM);
        } else if (m_dialog && m_dialog->RecordingFinished) {
            // Still asking once the recording was kept: the learner says No.
            box->button(QMessageBox::No)->click();
        }
    });
    watch.start(20);
    if (question == "restart")
        QTest::mouseClick(dialog->RestartCmd, Qt::LeftButton);
    else
        dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 30000);
    QVERIFY(!asked);
    QVERIFY2(others.isEmpty(), qPrintable(others.join(" | ")));
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QVERIFY(probe(path).seconds > 1.5);
    QVERIFY(hasMarker(name));
}

QTEST_MAIN(tst_Recording)
#include "tst_recording.moc"
