// The players' position slider and the resume prompt, left to right and right to left.

#include "media/MySliderCtl.h"
#include "media/SelectVideoStartPointFrm.h"
#include "store/BaseMod.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>

namespace {

// The rows cover a Value above Max (15 of 10) and a Max of 0 with Value 3, besides ordinary
// values. Every slider is 400x21 and has its Max set before its Value.
QWidget* Sliders(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    struct Look {
        const char* title;
        qint32 max;
        qint32 value;
        bool rightToLeft;
    };
    const Look looks[] = {{"Value 0 of 10", 10, 0, false},
                          {"Value 4 of 10", 10, 4, false},
                          {"Value 10 of 10", 10, 10, false},
                          {"Value 15, above Max 10", 10, 15, false},
                          {"Max 0", 0, 3, false},
                          {"Value 4 of 10, right to left", 10, 4, true}};
    int r = 0;
    for (const Look& look : looks) {
        grid->addWidget(GalleryLabel(look.title), r, 0);
        auto* slider = new MySliderCtl(page);
        // The direction is set before ReadProperties and sizing, so the slider is set up in
        // right-to-left layout from the start.
        if (look.rightToLeft)
            slider->setLayoutDirection(Qt::RightToLeft);
        slider->ReadProperties(PropertyBag());
        slider->setFixedSize(400, 21);
        slider->setMax(look.max);
        slider->setValue(look.value);
        grid->addWidget(slider, r++, 1);
    }
    grid->addWidget(GalleryLabel("video window colours, Value 700 of 1000"), r, 0);
    auto* video = new MySliderCtl(page);
    // The video slider gets its colours only through the SliderBackColor and SliderColor layout
    // properties, and is drawn 14 pixels high at 700 of 1000.
    video->ReadProperties(PropertyBag(
        QVariantMap{{"SliderBackColor", OleColor::RGB(60, 60, 60)}, {"SliderColor", OleColor::RGB(230, 230, 230)}}));
    video->setFixedSize(400, 14);
    video->setMax(1000);
    video->setValue(700);
    grid->addWidget(video, r++, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// A dialog laid into the page as a plain child, at its own fixed size.
QWidget* embedded(QDialog* window, QWidget* page) {
    // Qt::Widget replaces the dialog's window flags, so it becomes an ordinary child placed by the
    // grid.
    window->setParent(page, Qt::Widget);
    return window;
}

QWidget* ResumePrompts(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(GalleryLabel("Resume playing?"), 0, 0);
    grid->addWidget(embedded(new SelectVideoStartPointFrm, page), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    // Only the second prompt is constructed while the global direction is right to left. The flag
    // is restored straight after, before anything else on the page is built.
    const bool saved = BaseMod::RightToLeft;
    BaseMod::RightToLeft = true;
    grid->addWidget(GalleryLabel("Resume playing?, right to left"), 0, 1);
    grid->addWidget(embedded(new SelectVideoStartPointFrm, page), 1, 1, Qt::AlignLeft | Qt::AlignTop);
    BaseMod::RightToLeft = saved;
    grid->setColumnStretch(2, 1);
    return page;
}

GalleryPage sliders(60, "Position slider (MySliderCtl)", Sliders);
GalleryPage resumePrompts(150, "Resume prompt (SelectVideoStartPointFrm)", ResumePrompts);

} // namespace
