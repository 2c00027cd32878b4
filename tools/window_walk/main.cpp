// window_walk --program FOLDER [--language English|Arabic] [--pictures FOLDER]
//   Runs the program in this process on the display it is given (an X display with a window manager:
//   see window_walk.sh), on a HOME and data folder of its own with a seeded card set, a sound and a video
//   with two subtitle tracks, and walks it to every window. Prints what the checks find: text clipped by
//   its control, controls cut off by their window, windows out of the screen. With --pictures, saves one
//   PNG of the screen a window. Exit code 0: nothing found; 1: findings; 2: a window did not show or the
//   walk could not start.

#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "shell/IntroFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramWiring.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "tools/seed_cards/ExampleSet.h"
#include "tools/seed_cards/SeedCards.h"
#include "tools/window_walk/WalkSteps.h"
#include "updater/UpdaterFrm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "window_walk: %s\n", qPrintable(message));
    return 2;
}

// A HOME of the walk's own (config and runtime folders in it) and a program folder of its own: the
// built one's files linked, with a language database of the walk's own (the program writes to it).
QString prepareHome(const QString& home, const QString& programFolder, const QString& builtFolder) {
    if (!QDir().mkpath(home + "/runtime") || !QDir().mkpath(home + "/config"))
        return QStringLiteral("the HOME folders could not be made");
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/share"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/runtime"));
    platform::SetSettingsFile(home + "/config/Mnemora/Mnemora.ini");
    const QStringList files = QDir(builtFolder).entryList(QDir::Files | QDir::System);
    if (!files.contains(QStringLiteral("lang.db")))
        return QStringLiteral("no lang.db in ") + builtFolder;
    for (const QString& name : files) {
        const QString from = QDir(builtFolder).filePath(name);
        const QString to = QDir(programFolder).filePath(name);
        if (!(name == QLatin1String("lang.db") ? QFile::copy(from, to) : QFile::link(from, to)))
            return QStringLiteral("the program folder's ") + name;
    }
    platform::Paths::SetAppFolder(programFolder + QLatin1Char('/'));
    return QString();
}

// Runs ffmpeg; the error, or "" when it made the file.
QString ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed() +
               process.errorString();
    return QString();
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A sound, and a video with its two subtitle tracks beside it, in the media folder.
QString makeMedia(const QString& mediaFolder, WalkSteps::Material& material) {
    if (!QDir().mkpath(mediaFolder))
        return QStringLiteral("the media folder could not be made");
    material.audioFile = QStringLiteral("walk_sound.mp3");
    material.videoFile = QStringLiteral("walk_video.mp4");
    QString error =
        ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=20", "-ac", "1", mediaFolder + material.audioFile});
    if (error.isEmpty())
        // The video has sound and no pictures. A playing video's pictures must each be taken by the window
        // within 0.3 s, or the media library ends the playback with a stream error (and the window then
        // reports it and closes the media); on a loaded machine a page opening beside the video can hold
        // the window that long. The windows look the same without pictures. Long enough not to end
        // during the walk (at its end the video window closes).
        error = ffmpeg(
            {"-f", "lavfi", "-i", "sine=frequency=330:duration=300", "-ac", "1", mediaFolder + material.videoFile});
    if (!error.isEmpty())
        return error;
    const QByteArray english = "1\n00:00:00,500 --> 00:00:09,000\nGood morning! Did you sleep well?\n\n"
                               "2\n00:00:09,500 --> 00:00:19,000\nI found it by serendipity.\n\n";
    const QByteArray second = "1\n00:00:00,500 --> 00:00:09,000\n\xd8\xb5\xd8\xa8\xd8\xa7\xd8\xad "
                              "\xd8\xa7\xd9\x84\xd8\xae\xd9\x8a\xd8\xb1!\n\n";
    if (!writeText(mediaFolder + "walk_video.txt", english) || !writeText(mediaFolder + "walk_video_2.txt", second))
        return QStringLiteral("the subtitle files could not be written");
    return QString();
}

// The GL driver that the display's GL context loaded is unloaded when the application closes its
// display, and with it go the driver's own pointers to what it allocated: a leak check at the end of the
// process then reports the driver's memory as lost. The driver stays loaded to the end instead.
void keepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("program"), QStringLiteral("The built program folder."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("English or Arabic."), QStringLiteral("name"),
                      QStringLiteral("English")});
    parser.addOption({QStringLiteral("pictures"), QStringLiteral("Where the PNGs go."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("timeout"), QStringLiteral("Seconds a window may take to show."),
                      QStringLiteral("seconds"), QStringLiteral("180")});
    parser.process(app);
    const QString built = QDir(parser.value(QStringLiteral("program"))).absolutePath();
    const QString language = parser.value(QStringLiteral("language"));
    if (parser.value(QStringLiteral("program")).isEmpty() ||
        (language != QLatin1String("English") && language != QLatin1String("Arabic")))
        return fail(QStringLiteral("usage: window_walk --program FOLDER [--language English|Arabic] [--pictures F]"));
    const QString pictures = parser.value(QStringLiteral("pictures"));
    if (!pictures.isEmpty() && !QDir().mkpath(pictures))
        return fail(QStringLiteral("the pictures folder could not be made"));

    QTemporaryDir home;
    QTemporaryDir program;
    if (!home.isValid() || !program.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString prepared = prepareHome(home.path(), program.path(), built);
    if (!prepared.isEmpty())
        return fail(prepared);
    // Nothing answers on port 9: no update is offered.
    qputenv("MNEMORA_UPDATE_INFO_URL", "http://127.0.0.1:9/update-info.txt");

    // A learner who has started before: language and data folder chosen, the tips seen, a set of real words.
    const QString dataPath = home.path() + "/Data/";
    WalkSteps::Material material;
    material.exportPath = home.path() + "/My First Words.Mnemora";
    material.updaterFolder = home.path() + "/updater/";
    if (!QDir().mkpath(dataPath) || !QDir().mkpath(material.updaterFolder))
        return fail(QStringLiteral("the data folder could not be made"));
    platform::SaveSetting("Settings", "UserLang", language == QLatin1String("Arabic") ? "Arabic" : "Afrikaans");
    platform::SaveSetting("Settings", "User_Display_Language", language);
    platform::SaveSetting("Setting", "DataPath", dataPath);
    platform::SaveSetting("Setting", "TakeTourAtStartup", "No");
    platform::SaveSetting("Setting", HelpFrm::DownloadNoticeText, "No");
    platform::SaveSetting("Settings", "CreateDefaultCardsets", "Yes");
    BaseMod::SetDataPath(dataPath);
    NewDBFunctionsMod::ConnectListsRS();
    QString error;
    material.cardSetId = seedcards::SeedExampleSet(NewDBFunctionsMod::CardDb(), &error);
    // More sets, so that the list is a learner's list and not one set opened at the start.
    seedcards::Options more;
    more.cardSets = 4;
    more.cards = 4000; // a thousand a set: the package window works long enough to be seen
    const seedcards::Result seeded =
        material.cardSetId > 0 ? seedcards::Seed(NewDBFunctionsMod::CardDb(), more) : seedcards::Result{};
    NewDBFunctionsMod::CloseListsRS();
    if (material.cardSetId > 0 && !seeded.ok)
        return fail(QStringLiteral("the card sets could not be made: ") + seeded.error);
    material.studiedSetId = seeded.firstCardSetId;
    if (material.cardSetId <= 0)
        return fail(QStringLiteral("the card set could not be made: ") + error);
    error = makeMedia(BaseMod::MediaFolder, material);
    if (!error.isEmpty())
        return fail(error);

    // The walk ends the program itself; the updater's boxes are not shown (the walk has no one to answer).
    GraphicsModule::SetEndRoutine([](GraphicsModule::ProgramEnd) {});
    UpdaterFrm::SetMessageRoutine(
        [](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons buttons) {
            return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    UpdaterFrm::SetEndRoutine([] {});
    GraphicsModule::WireMnemora();
    if (!GraphicsModule::Main({program.path() + "/Mnemora"}))
        return fail(QStringLiteral("the program did not start"));

    // Where the program stood when a window did not show: its windows and the main window's face.
    const auto describe = [] {
        QStringList parts;
        if (auto* w = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data()))
            parts << QStringLiteral("main window: mode %1, started %2, busy %3, warmed up %4, active %5; "
                                    "card-set list: %6 sets, shown %7, waiting %8")
                         .arg(w->Mode)
                         .arg(w->Started())
                         .arg(w->Busy())
                         .arg(w->WarmedUp())
                         .arg(w->isActiveWindow())
                         .arg(w->DecksList->ListCount())
                         .arg(w->DecksList->isVisible())
                         .arg(w->DecksList->WaitingState);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                parts << QStringLiteral("shown: %1 \"%2\"")
                             .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
        }
        return parts.join(QStringLiteral("; "));
    };
    // The notices the program shows in its balloon are told as they come: they go by themselves, and one
    // may be why a step's window does not show (a card that could not be saved keeps the study screen).
    QTimer notices;
    QString lastNotice;
    QObject::connect(&notices, &QTimer::timeout, [&lastNotice] {
        QString text;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* balloon = qobject_cast<HelpFrm*>(window);
                balloon && balloon->isVisible() && balloon->isShownAtOnce())
                text = balloon->tipText();
        }
        if (text != lastNotice && !text.isEmpty()) {
            std::printf("  the program notes: %s\n", qPrintable(text.simplified()));
            std::fflush(stdout);
        }
        lastNotice = text;
    });
    notices.start(100);
    WindowWalk::Walker walker(pictures, parser.value(QStringLiteral("timeout")).toInt() * 1000, describe);
    walker.run(WalkSteps::All(material));

    GraphicsModule::CloseProgramWindows();
    WindowWalk::WaitFor(
        [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible())
                    return false;
            }
            return true;
        },
        60000);
    // A closed window that deletes itself does so in a deferred event, which no event loop of this
    // level delivers by itself: without this the last one (the updater's) outlived the walk as a leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GraphicsModule::CloseMnemoraDatabases();

    keepGlDriverLoaded();
    for (const QString& line : walker.failures())
        std::printf("window_walk: FAILED %s\n", qPrintable(line));
    std::printf("window_walk: %s, %lld finding(s)\n", qPrintable(language), qint64(walker.findings().size()));
    if (!walker.failures().isEmpty())
        return 2;
    return walker.findings().isEmpty() ? 0 : 1;
}
