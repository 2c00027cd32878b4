/*
 * Wraps one QMediaPlayer per opened file and turns its media status and playback state into the
 * integer play states that AudioBackend reports. Each open or close raises m_generation and
 * releases the previous player. Every PlayStateChange or MediaError is posted through the event
 * loop with the generation it was raised under, so a queued event from a released player is
 * dropped. A position asked for before the file can seek waits in m_pendingMs and is applied on a
 * later status or seekability change. The rate and the video output are kept in members, so each
 * new player starts with them.
 */
#include "media/QtAudioBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>
#include <cmath>

QtAudioBackend::QtAudioBackend(QObject* parent) : AudioBackend(parent) {}

QtAudioBackend::~QtAudioBackend() {
    // Nothing may be told about a player that goes.
    ++m_generation;
    releasePlayer();
}

// m_player is cleared before the old player is stopped, so stateNow and the other members see no
// file from then on. deleteLater frees the player once control is back in the event loop.
void QtAudioBackend::releasePlayer() {
    if (!m_player)
        return;
    QMediaPlayer* player = m_player;
    m_player = nullptr;
    player->disconnect(this);
    player->stop();
    player->deleteLater();
}

int QtAudioBackend::playState() const {
    return m_state;
}

// Media status is checked first, so an ended file reads 8 although its playback state is stopped.
// Codes: 0 no file or invalid media, 8 ended, 9 no media or loading, 3 playing, 2 paused, 1
// stopped.
int QtAudioBackend::stateNow() const {
    if (!m_player)
        return 0;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::InvalidMedia:
        return 0;
    case QMediaPlayer::EndOfMedia:
        return 8;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
        return 9;
    default:
        break;
    }
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return 3;
    case QMediaPlayer::PausedState:
        return 2;
    default:
        return 1;
    }
}

// Emits only when the mapped state changes. m_state is updated at once, so playState() gives the
// new value before the queued signal arrives. Example: the signal is queued under generation g,
// then open runs again; m_generation becomes g+1 and the lambda emits nothing.
void QtAudioBackend::followState() {
    const int state = stateNow();
    if (state == m_state)
        return;
    m_state = state;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, state] {
            if (generation == m_generation)
                emit PlayStateChange(state);
        },
        Qt::QueuedConnection);
}

// m_errorReported allows one MediaError per file, as both an InvalidMedia status and errorOccurred
// can arrive for one failure; open resets it.
void QtAudioBackend::reportError() {
    if (!m_player || m_errorReported)
        return;
    m_errorReported = true;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation)
                emit MediaError();
        },
        Qt::QueuedConnection);
}

void QtAudioBackend::open(const QString& path) {
    // The generation rises before the old player goes, so that player's still-queued events are
    // dropped.
    ++m_generation;
    releasePlayer();
    m_errorReported = false;
    // A seek still pending for the previous file does not carry over to the new one.
    m_pendingMs = -1;
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    // A rate set while no file was open applies to the new player.
    m_player->setPlaybackRate(m_rate);
    if (m_videoOutput)
        m_player->setVideoOutput(m_videoOutput.data());
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtAudioBackend::followState);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            reportError();
        applyPendingPosition();
        followState();
    });
    connect(m_player, &QMediaPlayer::seekableChanged, this, &QtAudioBackend::applyPendingPosition);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            reportError();
    });
    m_player->setSource(QUrl::fromLocalFile(path));
    // Reports the state the new source leaves, such as 9 while it loads.
    followState();
}

// After releasePlayer, stateNow gives 0, so followState reports 0 unless the state already was 0.
void QtAudioBackend::close() {
    ++m_generation;
    m_pendingMs = -1;
    releasePlayer();
    followState();
}

void QtAudioBackend::play() {
    if (m_player)
        m_player->play();
}

void QtAudioBackend::pause() {
    if (m_player)
        m_player->pause();
}

void QtAudioBackend::stop() {
    m_pendingMs = -1;
    if (m_player)
        m_player->stop();
}

// While a seek waits, this returns the requested position rather than the player's, so a caller
// that saves the position right after setPosition gets what it asked for.
double QtAudioBackend::position() const {
    if (m_pendingMs >= 0)
        return m_pendingMs / 1000.0;
    return m_player ? m_player->position() / 1000.0 : 0;
}

// The seekable flag alone is not enough; NoMedia and LoadingMedia also count as unable to seek.
bool QtAudioBackend::canSeek() const {
    if (!m_player)
        return false;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    return m_player->isSeekable() && status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia;
}

// A duration of 0 (not known yet) leaves the upper end open. Example: with duration 90000 ms,
// 120000 becomes 90000, and -500 becomes 0.
qint64 QtAudioBackend::clamped(qint64 ms) const {
    const qint64 duration = m_player ? m_player->duration() : 0;
    if (duration > 0 && ms > duration)
        ms = duration;
    return ms < 0 ? 0 : ms;
}

void QtAudioBackend::setPosition(double seconds) {
    if (!m_player || !std::isfinite(seconds))
        return;
    // Clamping to ±1e9 seconds before scaling keeps the llround result within qint64; 12.3456 s
    // becomes 12346 ms.
    const qint64 ms = std::llround(std::clamp(seconds, -1e9, 1e9) * 1000.0);
    if (!canSeek()) {
        // The player drops a position set while the file opens; a new file starts at 0 anyway.
        m_pendingMs = ms > 0 ? ms : -1;
        return;
    }
    m_pendingMs = -1;
    m_player->setPosition(clamped(ms));
}

// Runs on every status and seekability change, and does nothing until a seek is pending and the
// file can seek. The pending value is cleared before the seek, so position() reads the player from
// then on.
void QtAudioBackend::applyPendingPosition() {
    if (m_pendingMs < 0 || !canSeek())
        return;
    const qint64 ms = clamped(m_pendingMs);
    m_pendingMs = -1;
    m_player->setPosition(ms);
}

double QtAudioBackend::duration() const {
    return m_player ? m_player->duration() / 1000.0 : 0;
}

// !(rate > 0) is also true for NaN, so zero, negative and NaN rates are ignored.
void QtAudioBackend::setRate(double rate) {
    if (!(rate > 0))
        return;
    m_rate = rate;
    if (m_player)
        m_player->setPlaybackRate(rate);
}

// With no file open, this returns the rate kept for the next file.
double QtAudioBackend::rate() const {
    return m_player ? m_player->playbackRate() : m_rate;
}

// m_videoOutput is a QPointer, so once the output object is destroyed it reads null and open
// attaches no output.
void QtAudioBackend::setVideoOutput(QObject* output) {
    m_videoOutput = output;
    if (m_player)
        m_player->setVideoOutput(output);
}
