#pragma once

#include "controls/HelpFrm.h"
#include "media/AudioBackend.h"
#include "media/MediaMod.h"
#include "media/PlayerCtl.h"
#include "media/SelectVideoStartPointFrm.h"
#include "media/StudyPlayerBar.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/NoticeTestKit.h"

#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QtTest>

// What the tests of the shared audio player share: forms that show notices, a media player that only
// takes notes, a video window, and a study screen that passes the player bar's calls on.
namespace audiotest {

// A window that shows notices: it carries a hidden notificationLBL.
struct Form : QWidget {
    QLabel* label;
    explicit Form(const QString& name = QString()) {
        setObjectName(name);
        resize(500, 300);
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("notificationLBL"));
        label->setGeometry(10, 250, 20, 20);
        label->hide();
    }
};

// The media player: notes the calls and plays nothing. Files open with the duration the test gave for
// their name; state changes are told through the event loop, as the real player tells them.
class FakeBackend : public AudioBackend {
public:
    int state = 0;
    double pos = 0;
    double dur = 0;
    double rateNow = 1;
    QHash<QString, double> durations; // by file name
    QStringList calls;
    int posted = 0; // signals sent on but not yet delivered

    int playState() const override { return state; }
    void open(const QString& path) override {
        const QString name = QFileInfo(path).fileName();
        calls << QStringLiteral("open ") + name;
        ++m_generation;
        pos = 0;
        dur = durations.value(name);
        change(9);
    }
    void close() override {
        calls << QStringLiteral("close");
        ++m_generation;
        dur = 0;
        change(0);
    }
    void play() override {
        calls << QStringLiteral("play");
        change(3);
    }
    void pause() override {
        calls << QStringLiteral("pause");
        change(2);
    }
    void stop() override {
        calls << QStringLiteral("stop");
        pos = 0;
        change(1);
    }
    double position() const override { return pos; }
    void setPosition(double seconds) override {
        calls << QStringLiteral("pos %1").arg(seconds);
        pos = seconds;
    }
    double duration() const override { return dur; }
    void setRate(double rate) override {
        calls << QStringLiteral("rate %1").arg(rate);
        rateNow = rate;
    }
    double rate() const override { return rateNow; }

    // The file plays to its end.
    void end() {
        pos = dur;
        change(8);
    }
    void fail() {
        const quint64 generation = m_generation;
        ++posted;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                --posted;
                if (generation == m_generation)
                    emit MediaError();
            },
            Qt::QueuedConnection);
    }
    void change(int newState) {
        if (newState == state)
            return;
        state = newState;
        const quint64 generation = m_generation;
        ++posted;
        QMetaObject::invokeMethod(
            this,
            [this, generation, newState] {
                --posted;
                if (generation == m_generation)
                    emit PlayStateChange(newState);
            },
            Qt::QueuedConnection);
    }

private:
    quint64 m_generation = 0;
};

// A study screen that notes the calls of the shared audio player and passes them on to a player bar
// when it has one.
class StudyHost : public StudyPlayerBar {
public:
    PlayerCtl* bar = nullptr;
    bool drag = false;
    QStringList calls;

    void pausePicture() override {
        calls << QStringLiteral("pause picture");
        if (bar)
            bar->pausePicture();
    }
    void playPicture() override {
        calls << QStringLiteral("play picture");
        if (bar)
            bar->playPicture();
    }
    void SetSlider(qint32 xMin, qint32 xMax, qint32 xValue, const QString& DurationTxt,
                   const QString& xAudioFileName) override {
        calls
            << QStringLiteral("slider %1 %2 %3 %4 %5").arg(xMin).arg(xMax).arg(xValue).arg(DurationTxt, xAudioFileName);
        if (bar)
            bar->SetSlider(xMin, xMax, xValue, DurationTxt, xAudioFileName);
    }
    void UpdateSliderValue(qint32 xValue, const QString& CTime) override {
        calls << QStringLiteral("value %1 %2").arg(xValue).arg(CTime);
        if (bar)
            bar->UpdateSliderValue(xValue, CTime);
    }
    void SetPlayerSliderToMax() override {
        calls << QStringLiteral("slider to max");
        if (bar)
            bar->SetPlayerSliderToMax();
    }
    void SetAudioVideoRateBtnPicture(qint32 xRate) override {
        calls << QStringLiteral("rate picture %1").arg(xRate);
        if (bar)
            bar->SetAudioVideoRateBtnPicture(xRate);
    }
    bool DragSeek() const override { return bar ? bar->DragSeek() : drag; }
    void PlayerCtl1Visible(bool Visible) override {
        calls << QStringLiteral("bar %1").arg(Visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
        if (bar)
            bar->setVisible(Visible);
    }
    void FormApperance() override { calls << QStringLiteral("layout"); }
};

// The video window: notes its calls and deletes itself when unloaded.
struct FakeVideo : QWidget, VideoWindow {
    QStringList* log;
    QString file;
    int state = 0;
    explicit FakeVideo(QStringList* calls) : log(calls) {}
    QWidget* widget() override { return this; }
    QString m_VideoFileName() const override { return file; }
    int playState() const override { return state; }
    bool loadVideo(const QString& FileName, bool) override {
        file = FileName;
        return true;
    }
    void PlayPauseCmd_Click() override { *log << QStringLiteral("video toggle"); }
    void cmdBACK_Click() override { *log << QStringLiteral("video back"); }
    void cmdFWD_Click() override { *log << QStringLiteral("video forward"); }
    void Pause() override { *log << QStringLiteral("video pause"); }
    void Unload() override { delete this; }
};

// Answers the resume prompt: "replay", "resume" or "close"; notes each prompt shown.
inline ModalDriver::Step AnswerPrompt(const QString& answer, int* prompts) {
    return [=](QWidget* w) {
        auto* prompt = qobject_cast<SelectVideoStartPointFrm*>(w);
        if (!prompt)
            return false;
        ++*prompts;
        if (answer == QLatin1String("replay"))
            QTest::mouseClick(prompt->StartOverCMD, Qt::LeftButton, {}, QPoint(20, 20));
        else if (answer == QLatin1String("resume"))
            QTest::mouseClick(prompt->ResumeCMD, Qt::LeftButton, {}, QPoint(20, 20));
        else
            prompt->close();
        return true;
    };
}

inline const QString PlayerNotice = QStringLiteral("Windows Media Player encountered a problem while playing the file");

} // namespace audiotest
