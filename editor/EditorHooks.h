#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// What the card editor asks of windows built above it; the program's main installs the handlers.
namespace EditorHooks {

// Makes the recording window for parentForm, recording into path (fileName in the media folder),
// starts the recording and shows the window modeless, owned by parentForm; returns the window, or
// nullptr when it could not open. Without a handler the editor's record command does nothing.
using RecordingWindowOpener =
    std::function<QWidget*(QWidget* parentForm, const QString& fileName, const QString& path)>;
RecordingWindowOpener& OpenRecordingWindow();

} // namespace EditorHooks
