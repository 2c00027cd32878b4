// audio_demo: two forms, each with a few audio markers on tones that ffmpeg makes at the start (2 s, 3 s,
// 8 s and 70 s) in a temporary data folder. A click on a marker plays it in the shared audio player,
// whose Play Audio window docks into the form's top left corner; a marker of the other form takes the
// audio over. Ctrl+Space, Ctrl+Left and Ctrl+Right in a form reach the audio as the media keys.
// The user's settings store is not touched: a private one is used for the run.

#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/SharedAudioPlayer.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

bool MakeTone(const QString& path, int seconds, int frequency) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds),
                                            "-c:a", "libmp3lame", "-b:a", "64k", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A card-like form: a hidden notificationLBL and a column of markers below the docking corner.
class MarkerForm : public QWidget {
public:
    MarkerForm(const QString& title, const QStringList& files) {
        setWindowTitle(title);
        setObjectName(title);
        resize(420, 320);
        auto* notice = new QLabel(this);
        notice->setObjectName(QStringLiteral("notificationLBL"));
        notice->setGeometry(10, 290, 10, 10);
        notice->hide();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 90, 24, 24);
        for (const QString& file : files) {
            auto* marker = new cmd(this);
            marker->setCaption(QStringLiteral("\u266A  ") + file);
            marker->setObjectName(file);
            marker->setMinimumHeight(34);
            column->addWidget(marker);
            QObject::connect(marker, &cmd::Click, this, [this, file] {
                MediaMod::PlayMediaCommandSub(QStringLiteral("<img alt=\"M, %1\">").arg(file), this, false);
            });
        }
        column->addStretch();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() == Qt::ControlModifier) {
            if (event->key() == Qt::Key_Space)
                return MediaMod::TogglePlayPause();
            if (event->key() == Qt::Key_Left)
                return MediaMod::RewindActivePlayer();
            if (event->key() == Qt::Key_Right)
                return MediaMod::ForwardActivePlayer();
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        MediaMod::CloseAudioOfForm(this);
        QWidget::closeEvent(event);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QTemporaryDir privateSettings;
    platform::SetSettingsFile(privateSettings.path() + QStringLiteral("/Mnemora.ini"));
    QTemporaryDir data;
    QDir().mkpath(data.path() + QStringLiteral("/ZorvekData/J"));
    BaseMod::SetDataPath(data.path() + QStringLiteral("/ZorvekData/"));

    const struct {
        const char* name;
        int seconds;
        int frequency;
    } tones[] = {{"beep2.mp3", 2, 660}, {"beep3.mp3", 3, 520}, {"tone8.mp3", 8, 440}, {"tone70.mp3", 70, 330}};
    for (const auto& tone : tones) {
        if (!MakeTone(BaseMod::MediaFolder + QString::fromLatin1(tone.name), tone.seconds, tone.frequency)) {
            QMessageBox::critical(nullptr, QStringLiteral("audio_demo"),
                                  QStringLiteral("ffmpeg could not make the tones (is it installed?)."));
            return 1;
        }
    }

    SharedAudioPlayer player;
    MediaMod::InstallAudioPlayer(&player);
    MarkerForm first(QStringLiteral("Card window 1"), {"beep2.mp3", "tone8.mp3", "tone70.mp3"});
    MarkerForm second(QStringLiteral("Card window 2"), {"beep3.mp3", "tone70.mp3"});
    MediaHooks::handlers().MainWindow = [&first] { return &first; };
    first.move(40, 40);
    second.move(500, 40);
    first.show();
    second.show();
    std::printf("media folder: %s\n", qPrintable(BaseMod::MediaFolder));
    std::fflush(stdout);
    const int result = app.exec();
    MediaMod::InstallAudioPlayer(nullptr);
    MediaHooks::handlers() = {};
    return result;
}
