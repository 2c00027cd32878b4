// The popup menus of the text controls, as they open on a right click.

#include "controls/HtmlTextBox.h"
#include "controls/PlainTextBox.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace {

// A menu is a window of its own: the gallery shows a picture of it.
QLabel* pictureOf(QMenu* built, QWidget* page) {
    // The unique_ptr takes ownership of the menu and deletes it on return, after the picture is
    // taken. Because the menu is never shown, polishing and adjustSize make sure style and size
    // are set before grab().
    std::unique_ptr<QMenu> menu(built);
    menu->ensurePolished();
    menu->adjustSize();
    auto* label = new QLabel(page);
    label->setPixmap(menu->grab());
    return label;
}

QWidget* TextMenus(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    const char* const titles[] = {"text box, part selected", "text box with language tools, empty",
                                  "text area, text selected", "text area, nothing selected"};
    for (int i = 0; i < 4; ++i)
        grid->addWidget(GalleryLabel(titles[i]), 0, i, Qt::AlignTop);

    auto* selected = new HtmlTextBox(page);
    selected->setText(QStringLiteral("apple pie"));
    selected->loadControls();
    // Selects the first five characters, "apple" of "apple pie", to match the "part selected"
    // title. The source controls are hidden and exist only to build menus.
    selected->input()->setSelection(0, 5);
    selected->hide();
    grid->addWidget(pictureOf(selected->buildMenu(), page), 1, 0, Qt::AlignTop);

    auto* tools = new HtmlTextBox(page);
    tools->setWithLangTools(true);
    tools->loadControls();
    tools->hide();
    grid->addWidget(pictureOf(tools->buildMenu(), page), 1, 1, Qt::AlignTop);

    auto* area = new PlainTextBox(page);
    area->hide();
    // The same text area builds both menus: true gives the "text selected" column and false gives
    // the "nothing selected" column.
    grid->addWidget(pictureOf(area->buildMenu(true), page), 1, 2, Qt::AlignTop);
    grid->addWidget(pictureOf(area->buildMenu(false), page), 1, 3, Qt::AlignTop);
    grid->setColumnStretch(4, 1);
    return page;
}

GalleryPage textMenus(125, "Popup menus of the text controls (HtmlTextBox, PlainTextBox)", TextMenus);

} // namespace
