// The recordings date picker in English and in Arabic, on a fixed day.

#include "media/SelectTapeDateFrm.h"
#include "platform/Clock.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>

namespace {

// A dialog laid into the page as a plain child, at its own fixed size.
QWidget* embedded(QDialog* window, QWidget* page) {
    window->setParent(page, Qt::Widget);
    return window;
}

// The dialog as it loads under a display language (today 1 March 2024: one click back shows 29 February).
SelectTapeDateFrm* Picker(const QString& language, bool rightToLeft, int clicks) {
    const QString savedLanguage = GraphicsModule::DisplayLanguage;
    const bool savedDirection = BaseMod::RightToLeft;
    const bool fixed = platform::Clock::IsFixed();
    const QDateTime now = platform::Clock::Now();
    GraphicsModule::DisplayLanguage = language;
    BaseMod::RightToLeft = rightToLeft;
    platform::Clock::SetFixed(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    auto* picker = new SelectTapeDateFrm;
    for (int i = 0; i < clicks; ++i)
        picker->SubtractCMD_Click();
    GraphicsModule::DisplayLanguage = savedLanguage;
    BaseMod::RightToLeft = savedDirection;
    platform::Clock::SetFixed(fixed ? now : QDateTime());
    return picker;
}

QWidget* DatePickers(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(GalleryLabel("English, today"), 0, 0);
    grid->addWidget(embedded(Picker(QStringLiteral("English"), false, 0), page), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(GalleryLabel("English, one day back"), 2, 0);
    grid->addWidget(embedded(Picker(QStringLiteral("English"), false, 1), page), 3, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(GalleryLabel("Arabic, right to left"), 0, 1);
    grid->addWidget(embedded(Picker(QStringLiteral("Arabic"), true, 0), page), 1, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    return page;
}

GalleryPage datePickers(155, "Recordings date picker (SelectTapeDateFrm)", DatePickers);

} // namespace
