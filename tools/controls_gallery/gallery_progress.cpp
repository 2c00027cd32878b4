// Gallery sections of the numeric spinner, the progress bars and the busy animation.

#include "controls/MyGifCtl.h"
#include "controls/MyProgressBar.h"
#include "controls/SpinCMD.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"
#include "updater/UpdaterProgressBar.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMouseEvent>

using OleColor::RGB;

namespace {

QWidget* Spinners(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    const char* const titles[] = {"daily new cards", "up arrow pressed", "down arrow pressed", "disabled"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(GalleryLabel(titles[i]), 0, i);
        auto* spin = new SpinCMD(page);
        // Four spinners with Max 1000 and SmallChange 5, and Value 20+5*i, so the columns read 20,
        // 25, 30 and 35.
        spin->ReadProperties(PropertyBag(QVariantMap{{"Max", 1000}, {"Value", 20 + 5 * i}, {"SmallChange", 5}}));
        grid->addWidget(spin, 1, i);
        if (i == 1 || i == 2) {
            // Column 1 sends a press to Picture1(0) and column 2 to Picture1(1), the up and down
            // arrow per the titles. sendEvent delivers synchronously, after show, at local point
            // (5,5).
            GalleryAfterShown(spin, [spin, i] {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(spin->Picture1(i - 1), &press);
            });
        }
        if (i == 3)
            spin->setEnabled(false);
    }
    grid->setColumnStretch(4, 1);
    return page;
}

QWidget* ProgressBars(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    // One property bag is shared by all four package-window bars, which differ only in value: 0,
    // 12.5, 66.6666 and 100.
    const PropertyBag windowBar(QVariantMap{
        {"BarColor", RGB(25, 150, 255)}, {"BackColor", RGB(240, 240, 240)}, {"BorderColor", RGB(217, 216, 210)}});
    int r = 0;
    for (double value : {0.0, 12.5, 66.6666, 100.0}) {
        grid->addWidget(GalleryLabel(QStringLiteral("package window, %1").arg(value)), r, 0);
        auto* bar = new MyProgressBar(page);
        bar->ReadProperties(windowBar);
        // 5490 / 15 = 366 and 435 / 15 = 29, that is 15 twips to a pixel.
        bar->setFixedSize(366, 29); // 5490 x 435 twips
        bar->setValue(value);
        grid->addWidget(bar, r++, 1);
    }
    grid->addWidget(GalleryLabel("card-set status bar"), r, 0);
    auto* status = new MyProgressBar(page);
    status->ReadProperties(PropertyBag(QVariantMap{{"Text", "Completed"},
                                                   {"FontSize", 12},
                                                   {"RoundCorner", 0},
                                                   {"BarColor", RGB(140, 200, 110)},
                                                   {"BackColor", RGB(255, 255, 255)},
                                                   {"BorderColor", RGB(255, 255, 255)}}));
    status->setFixedSize(366, 30);
    status->setValue(45);
    grid->addWidget(status, r++, 1);
    grid->addWidget(GalleryLabel("created without a layout"), r, 0);
    // This bar never calls ReadProperties, while the next one reads an empty bag. Together they
    // show the defaults with and without a layout.
    auto* plain = new MyProgressBar(page);
    plain->setFixedSize(366, 24);
    plain->setValue(30);
    grid->addWidget(plain, r++, 1);
    grid->addWidget(GalleryLabel("layout without BarColor"), r, 0);
    auto* grey = new MyProgressBar(page);
    grey->ReadProperties(PropertyBag());
    grey->setFixedSize(366, 24);
    grey->setValue(30);
    grid->addWidget(grey, r++, 1);
    grid->addWidget(GalleryLabel("updater, 99.9"), r, 0);
    auto* updater = new UpdaterProgressBar(page);
    // 5685 / 15 = 379 and 360 / 15 = 24, at the same 15 twips per pixel.
    updater->setFixedSize(379, 24); // 5685 x 360 twips
    updater->setValue(99.9);
    grid->addWidget(updater, r++, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// Each frame is a separate MyGifCtl advanced by its own number of timer ticks, so a row shows
// consecutive frames side by side. Mode 1 has 12 cells, mode 3 has 8 and mode 4 has 4.
QWidget* BusyAnimations(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(4);
    struct Set {
        int mode;
        int count;
        QString title;
    };
    const QList<Set> sets = {
        {1, 12, "mode 1, frames 49-60"}, {3, 8, "mode 3, frames 61-68"}, {4, 4, "mode 4, frames 69-72"}};
    int r = 0;
    for (const Set& set : sets) {
        grid->addWidget(GalleryLabel(set.title), r, 0);
        for (int frame = 0; frame < set.count; ++frame) {
            auto* gif = new MyGifCtl(page);
            gif->ReadProperties(PropertyBag(QVariantMap{{"Mode", set.mode}}));
            // tick <= frame means cell 0 gets one tick and cell k gets k+1 ticks. Timer1_Timer is
            // called by name, so it must stay invokable.
            for (int tick = 0; tick <= frame; ++tick)
                QMetaObject::invokeMethod(gif, "Timer1_Timer");
            grid->addWidget(gif, r, frame + 1);
        }
        ++r;
    }
    // Column 0 holds the labels and columns 1 to 12 the widest row of 12 frames, so stretching
    // column 13 keeps the frames packed to the left.
    grid->setColumnStretch(13, 1);
    return page;
}

GalleryPage spinners(30, "Numeric spinner (SpinCMD)", Spinners);
GalleryPage progressBars(31, "Progress bars (MyProgressBar, updater)", ProgressBars);
GalleryPage busyAnimations(32, "Busy animation (MyGifCtl)", BusyAnimations);

} // namespace
