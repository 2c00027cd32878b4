#include "controls/WindowIcons.h"

#include "platform/Resources.h"

#include <QImage>
#include <QWidget>

namespace FileHandlingMod {

QIcon ProgramIcon() {
    static const QIcon icon = [] {
        QIcon built;
        const QImage image(platform::Resources::Path(QStringLiteral("AAA"), QStringLiteral("ICON")));
        if (image.isNull())
            return built;
        // The small and large icon sizes, drawn from the big picture once rather than at each paint.
        for (const int size : {16, 32, 48})
            built.addPixmap(
                QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        built.addPixmap(QPixmap::fromImage(image));
        return built;
    }();
    return icon;
}

void SetWindowIcons(QWidget* window) {
    if (window)
        window->setWindowIcon(ProgramIcon());
}

} // namespace FileHandlingMod
