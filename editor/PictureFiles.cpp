#include "editor/PictureFiles.h"
#include "editor/EditorLog.h"

#include "editor/cImage.h"
#include "editor/cJpeg.h"
#include "platform/Caught.h"
#include "store/FileHandlingMod.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

namespace {

// How long a new picture file may take to appear and be let go of.
constexpr int NewFileWaitMs = 5000;

} // namespace

namespace PictureFiles {

Made WriteJpeg(const QString& source, const QString& target) {
    {
        const QImage picture(source);
        if (picture.isNull())
            return Made::Nothing;
        cImage image;
        qint16 bitCount = 0;
        if (!image.CopyStdPicture(picture, bitCount))
            return Made::Nothing;
        cJpeg jpeg;
        jpeg.setQuality(100);
        if (jpeg.SampleHDC(image.hDC(), image.Width(), image.Height(), 0, 0) != 0)
            return Made::Nothing;
        FileHandlingMod::SafeDeleteFile(target);
        try {
            jpeg.SaveFile(target);
        } catch (...) {
            platform::LogCaught(lcEditor(), Q_FUNC_INFO);
            // Told below: the file never appears.
        }
    }
    // The file must be there and let go of before the back refers to it.
    const QDeadlineTimer deadline(NewFileWaitMs);
    while (!(FileHandlingMod::FileExists(target) && !FileHandlingMod::CheckFileInUse(target))) {
        if (deadline.hasExpired())
            return Made::Failed;
        QThread::msleep(20);
    }
    return Made::Written;
}

} // namespace PictureFiles
