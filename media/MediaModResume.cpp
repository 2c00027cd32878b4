/*
 * Picks the start position for a media file: an unseen file is recorded at 0 and starts there,
 * otherwise the stored position is used, skipped near the end, or offered through a modal prompt
 * unless resuming is forced.
 */
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/SelectVideoStartPointFrm.h"

namespace MediaMod {

double AskResumePosition(const QString& FileName, double Duration, bool ForceResume) {
    if (!MediaPositions.Exists(FileName)) {
        MediaPositions.Add(FileName, 0.0);
        return 0;
    }
    const double position = MediaPositions.Item(FileName).toDouble();
    // Stopped within its last 10 seconds: the file starts over without asking.
    if (position > 0 && Duration - position < 10)
        return 0;
    if (ForceResume)
        return position;
    {
        SelectVideoStartPointFrm prompt(MediaHooks::MainWindow());
        prompt.exec();
    }
    // ResumeChoice is read after the prompt closes: 1 resumes, -1 goes back to the caller as is,
    // any other value starts over.
    switch (ResumeChoice) {
    case 1:
        return position;
    case -1:
        return -1;
    default:
        return 0;
    }
}

} // namespace MediaMod
