// video_demo: a card-like main window with a marker on a 12-second video that ffmpeg makes at the start
// in a temporary data folder, with two subtitle tracks beside it ("clip.txt", "clip_2.txt"). A click on
// the marker opens the video window. The language database (for the subtitle tables) is a copy of the
// lang.db in the folder named by MNEMORA_PROGRAM_DIR, or by the first argument.
// The user's settings store is not touched: a private one is used for the run; "--mode 1" puts track 1
// at the top.

#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/SharedAudioPlayer.h"
#include "media/VideoFrm.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/LanguageDatabase.h"
#include "store/MediaFolder.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Writes a 12-second 640x360 test pattern at 25 frames a second with a 330 Hz tone as H.264 and
// AAC, overwriting any existing file because of -y. Succeeds only if ffmpeg ends normally with
// exit code 0 within 120000 ms, that is two minutes; if ffmpeg cannot be started at all,
// waitForFinished returns false.
bool MakeVideo(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error",     "-y",
                  "-f",           "lavfi",     "-i",        "testsrc=duration=12:size=640x360:rate=25",
                  "-f",           "lavfi",     "-i",        "sine=frequency=330:duration=12",
                  "-c:v",         "libx264",   "-pix_fmt",  "yuv420p",
                  "-c:a",         "aac",       "-shortest", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A file that cannot be opened is left unwritten, and nothing is reported.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication and before any media object is made, so the media backend is chosen
    // from it.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QTemporaryDir privateSettings;
    platform::SetSettingsFile(privateSettings.path() + QStringLiteral("/Mnemora.ini"));
    const QStringList args = app.arguments();
    // at > 0 skips the program name and at + 1 < size ensures a value follows; the value goes only
    // into the private settings file set just above.
    if (const int at = args.indexOf(QStringLiteral("--mode")); at > 0 && at + 1 < args.size())
        platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("VPlayerMode"), args.at(at + 1));

    QTemporaryDir data;
    // The J folder under the data folder is made before the data path is set, so it exists for the
    // media code.
    QDir().mkpath(data.path() + QStringLiteral("/ZorvekData/J"));
    BaseMod::SetDataPath(data.path() + QStringLiteral("/ZorvekData/"));
    FileHandlingMod::CheckNecessaryFilesAtDataPath(); // the subtitle list's arrow picture
    QString programDir = qEnvironmentVariable("MNEMORA_PROGRAM_DIR");
    // A first argument that does not start with "--" overrides MNEMORA_PROGRAM_DIR; with only
    // "--mode 1" the environment value stays.
    if (args.size() > 1 && !args.at(1).startsWith(QLatin1String("--")))
        programDir = args.at(1);
    QTemporaryDir program;
    // The copy goes into a new empty temporary folder, so a failure here means there is no lang.db
    // in programDir.
    if (!QFile::copy(programDir + QStringLiteral("/lang.db"), program.filePath(QStringLiteral("lang.db")))) {
        QMessageBox::critical(nullptr, QStringLiteral("video_demo"),
                              QStringLiteral("No lang.db: name the program folder in MNEMORA_PROGRAM_DIR."));
        return 1;
    }
    // AppFolder points at the copy, with a trailing slash, before ConnectTovConfigDB runs.
    BaseMod::AppFolder = program.path() + QLatin1Char('/');
    StringMod::ConnectTovConfigDB();

    if (!MakeVideo(BaseMod::MediaFolder + QStringLiteral("clip.mp4"))) {
        QMessageBox::critical(nullptr, QStringLiteral("video_demo"),
                              QStringLiteral("ffmpeg could not make the video (is it installed?)."));
        return 1;
    }
    // Subtitle text with cue numbers and time ranges; the first track keeps <br>, <b> and an
    // entity as typed.
    WriteText(BaseMod::MediaFolder + QStringLiteral("clip.txt"),
              "1\n00:00:00,500 --> 00:00:04,000\nThe first track, line one<br>and its second line\n\n"
              "2\n00:00:05,000 --> 00:00:09,000\nA <b>tag</b> & an &amp; stay as typed\n\n");
    WriteText(BaseMod::MediaFolder + QStringLiteral("clip_2.txt"),
              "1\n00:00:01,000 --> 00:00:08,000\n\xD8\xA7\xD9\x84\xD8\xB3\xD8\xB7\xD8\xB1 "
              "\xD8\xA7\xD9\x84\xD8\xAB\xD8\xA7\xD9\x86\xD9\x8A / the second track\n\n");

    // The player lives on main's stack; it and the factory are removed again after the event loop
    // ends and before main returns.
    SharedAudioPlayer player;
    MediaMod::InstallAudioPlayer(&player);
    MediaMod::InstallVideoWindowFactory([]() -> VideoWindow* { return new VideoFrm; });

    QWidget main;
    main.setWindowTitle(QStringLiteral("Card window"));
    main.resize(420, 240);
    auto* notice = new QLabel(&main);
    notice->setObjectName(QStringLiteral("notificationLBL"));
    notice->setGeometry(10, 220, 10, 10);
    notice->hide();
    auto* column = new QVBoxLayout(&main);
    auto* marker = new cmd(&main);
    // The marker's object name is the file name, and its click sends the same "M, name" alt markup
    // that card backs carry.
    marker->setObjectName(QStringLiteral("clip.mp4"));
    marker->setCaption(QStringLiteral("\u25B6  clip.mp4"));
    marker->setMinimumHeight(34);
    column->addWidget(marker);
    column->addStretch();
    QObject::connect(marker, &cmd::Click, &main, [&main] {
        MediaMod::PlayMediaCommandSub(QStringLiteral("<img alt=\"M, clip.mp4\">"), &main, false);
    });
    // The hook returns the demo widget wherever the media code asks for the main window.
    MediaHooks::handlers().MainWindow = [&main] { return &main; };
    main.move(40, 40);
    main.show();
    std::printf("media folder: %s\n", qPrintable(BaseMod::MediaFolder));
    std::fflush(stdout);
    const int result = app.exec();
    // Media is closed first, then the factory, the player and the hooks are cleared, and the
    // language database is closed last.
    MediaMod::CloseAllMedia();
    MediaMod::InstallVideoWindowFactory(nullptr);
    MediaMod::InstallAudioPlayer(nullptr);
    MediaHooks::handlers() = {};
    StringMod::CloseLanguageDatabase();
    return result;
}
