// The help page window, the word-selection bar and the media copy window, left to right and right to
// left, shown inside the gallery as they open.

#include "controls/FlyFrm.h"
#include "controls/TakeTourFrm.h"
#include "controls/waitingFrm.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// A window laid into the page as a plain child, at its own size.
QWidget* embedded(QWidget* window, QWidget* page) {
    // Qt::Widget replaces the window flags, so a top-level window becomes an ordinary child widget
    // that the grid can place at its own size.
    window->setParent(page, Qt::Widget);
    return window;
}

// Each column's windows are built while the two globals hold that column's language and direction.
// The original values are restored only after both columns are done, so nothing else on the page
// is built under Arabic settings.
QWidget* HelpWindows(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    const QString savedLanguage = GraphicsModule::DisplayLanguage;
    const bool savedDirection = BaseMod::RightToLeft;
    struct Direction {
        const char* title;
        const char* language;
        bool rightToLeft;
        int helpPage; // the main window's help, English and Arabic
    };
    int column = 0;
    // Column 0 is English, left to right, showing help resource 17. Column 1 is Arabic, right to
    // left, showing resource 16.
    for (const Direction& d :
         {Direction{"left to right", "English", false, 17}, Direction{"right to left", "Arabic", true, 16}}) {
        GraphicsModule::DisplayLanguage = QString::fromLatin1(d.language);
        BaseMod::RightToLeft = d.rightToLeft;

        grid->addWidget(GalleryLabel(QStringLiteral("help page window, %1").arg(QLatin1String(d.title))), 0, column);
        // The window is created without an owner and given a fixed 460x300 size before setInfo
        // loads the help text. embedded then hands ownership to the page.
        auto* help = new TakeTourFrm(nullptr);
        help->setFixedSize(460, 300);
        help->setInfo(FileHandlingMod::ReadResourceText(d.helpPage, QStringLiteral("TEXT")));
        grid->addWidget(embedded(help, page), 1, column, Qt::AlignLeft | Qt::AlignTop);

        grid->addWidget(GalleryLabel(QStringLiteral("word-selection bar, %1").arg(QLatin1String(d.title))), 2, column);
        auto* bar = new FlyFrm;
        bar->searchtxt = QStringLiteral("remember");
        grid->addWidget(embedded(bar, page), 3, column, Qt::AlignLeft | Qt::AlignTop);

        grid->addWidget(GalleryLabel(QStringLiteral("media copy window, %1").arg(QLatin1String(d.title))), 4, column);
        auto* copy = new waitingFrm(nullptr);
        // adjustSize lets the label grow to fit the new percentage text.
        copy->percentLBL->setText(QStringLiteral("47.5%"));
        copy->percentLBL->adjustSize();
        grid->addWidget(embedded(copy, page), 5, column, Qt::AlignLeft | Qt::AlignTop);
        ++column;
    }
    GraphicsModule::DisplayLanguage = savedLanguage;
    BaseMod::RightToLeft = savedDirection;
    // Stretching the empty column 2 keeps both columns packed to the left.
    grid->setColumnStretch(2, 1);
    return page;
}

GalleryPage helpWindows(150,
                        "Help page window, word-selection bar, media copy window (TakeTourFrm, FlyFrm, waitingFrm)",
                        HelpWindows);

} // namespace
