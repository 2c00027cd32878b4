#include "shell/RecordingsCompilation.h"

#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "shell/ShellLog.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/StringMod.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>

namespace FileHandlingMod {
QList<QStringList> Mp3CatCommands;
}

namespace BaseMod {

namespace {

constexpr int kCommandLineLimit = 8000;
constexpr int kInUseWaitMs = 10000;

QString mp3catPath() {
    return AppFolder + QStringLiteral("mp3cat");
}

// The command line a run stands for: its length decides where a new run begins.
QString commandHeader() {
    return mp3catPath() + QStringLiteral(" -o ") + MediaFolder + RecordingsOutputName() + QLatin1Char(' ');
}

qsizetype commandLength(const QStringList& run) {
    if (run.isEmpty())
        return 0;
    qsizetype length = commandHeader().size();
    for (qsizetype i = 2; i < run.size(); ++i)
        length += 1 + run.at(i).size();
    return length;
}

// Runs mp3cat in the media folder and waits, painting meanwhile; true when it joined everything.
bool runMp3cat(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(MediaFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(mp3catPath(), arguments);
    // Clicks and keys wait until the run is over: a second compilation must not start meanwhile.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        process.error() == QProcess::FailedToStart) {
        qWarning("mp3cat failed (%s): %s", qPrintable(process.errorString()),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString partName(qsizetype index) {
    return QFileInfo(RecordingsOutputName()).completeBaseName() + QStringLiteral("_%1.mp3").arg(index + 1);
}

// The joined file and the runs' own outputs, and what an interrupted mp3cat left beside them; never
// the learner's target, wherever it is.
void removeOutputs(const QString& keep = QString()) {
    const QString base = QFileInfo(RecordingsOutputName()).completeBaseName();
    const QStringList leftovers = QDir(MediaFolder)
                                      .entryList({base + QStringLiteral(".mp3*"), base + QStringLiteral("_*.mp3*")},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers) {
        if (keep.isEmpty() || QFileInfo(MediaFolder + name) != QFileInfo(keep))
            FileHandlingMod::RemoveFile(MediaFolder + name);
    }
}

bool waitWhileInUse(const QString& path) {
    QElapsedTimer waited;
    waited.start();
    while (FileHandlingMod::CheckFileInUse(path)) {
        if (waited.elapsed() >= kInUseWaitMs)
            return false;
        platform::DoEvents();
    }
    return true;
}

// Puts the joined file in the target's place in one step; an old target stays until then.
bool deliver(const QString& joined, const QString& target) {
    if (std::rename(QFile::encodeName(joined).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Another file system: a copy beside the target takes its place when complete.
    QFile source(joined);
    QSaveFile copy(target);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(512 * 1024);
        if (block.isEmpty() || copy.write(block) != block.size())
            return false;
    }
    if (!copy.commit())
        return false;
    FileHandlingMod::RemoveFile(joined);
    return true;
}

void tell(QWidget* owner, const char* text) {
    QMessageBox::information(owner, QStringLiteral("Mnemora"), StringMod::Translate(QString::fromLatin1(text)));
}

} // namespace

QString RecordingsOutputName() {
    return QStringLiteral("MnemoraAllG.mp3");
}

void DefineCommand(const QString& FileName) {
    QList<QStringList>& runs = FileHandlingMod::Mp3CatCommands;
    if (runs.isEmpty())
        runs.append(QStringList());
    const QStringList header = {QStringLiteral("-o"), MediaFolder + RecordingsOutputName()};
    const qsizetype length = commandLength(runs.last());
    if (runs.last().isEmpty())
        runs.last() = header;
    if (length + FileName.size() + commandHeader().size() > kCommandLineLimit)
        runs.append(header + QStringList{FileName});
    else
        runs.last().append(FileName);
}

bool MergeRecordingsToMp3(const QString& TargetPath, QWidget* owner) {
    const QString joined = MediaFolder + RecordingsOutputName();
    bool delivered = false;
    try {
        // The second of silence that other commands play; the recordings are joined without it.
        FileHandlingMod::ExtractResourceToFile(6, QStringLiteral("MP3"), MediaFolder + QStringLiteral("_1sec.mp3"));
        removeOutputs(TargetPath);
        auto cleanUp = qScopeGuard([&TargetPath] { removeOutputs(TargetPath); });

        QList<QStringList> runs;
        for (const QStringList& run : FileHandlingMod::Mp3CatCommands) {
            if (run.size() > 2)
                runs.append(run);
        }
        // Several runs write outputs of their own, which a last run joins in order.
        if (runs.size() > 1) {
            QStringList parts;
            for (qsizetype i = 0; i < runs.size(); ++i) {
                runs[i][1] = MediaFolder + partName(i);
                parts.append(partName(i));
            }
            runs.append(QStringList{QStringLiteral("-o"), joined} + parts);
        }
        bool joinedAll = !runs.isEmpty();
        for (const QStringList& run : std::as_const(runs)) {
            joinedAll = runMp3cat(run);
            platform::DoEvents();
            if (!joinedAll)
                break;
        }
        if (joinedAll && waitWhileInUse(joined) && QFileInfo(joined).isFile()) {
            delivered = deliver(joined, TargetPath);
            platform::DoEvents();
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        delivered = false;
    }
    if (delivered)
        tell(owner, "The recordings file is created successfully.");
    else
        tell(owner, "Sorry, The process failed!!!");
    return delivered;
}

} // namespace BaseMod
