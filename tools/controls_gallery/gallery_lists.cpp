// Gallery section of the list-row button: plain, hover, checked, bordered, with icon, right to left
// and disabled rows, as the virtual lists show them.

#include "controls/ListCMD.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>
#include <QPainter>

using OleColor::RGB;

namespace {

// Draws a 24x24 opaque icon on a grey ground: a white card behind and a blue card in front, offset
// diagonally. The .5 coordinates put the 1-pixel pen on whole pixels under antialiasing.
Picture DeckIcon() {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(212, 212, 212));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(6.5, 3.5, 13, 16), 2, 2);
    p.setBrush(QColor(70, 140, 220));
    p.drawRoundedRect(QRectF(3.5, 6.5, 13, 16), 2, 2);
    return Picture::FromImage(image);
}

QWidget* ListRows(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(0);
    // state is only 0 or 1. checked is copied into the item's Checked field before show, and is
    // independent of hover.
    struct Row {
        QString title;
        QString caption;
        std::function<void(ListCMD*)> setUp;
        int state; // 0 plain, 1 hover
        bool checked;
    };
    const QList<Row> rows = {
        {"plain", "English basics", [](ListCMD*) {}, 0, false},
        {"hover", "Irregular verbs", [](ListCMD*) {}, 1, false},
        {"checked", "Phrasal verbs", [](ListCMD*) {}, 0, true},
        {"checked and hover", "Idioms", [](ListCMD*) {}, 1, true},
        {"bordered", "Travel words", [](ListCMD* r) { r->setBorder(true); }, 0, false},
        {"bordered, hover", "Business English", [](ListCMD* r) { r->setBorder(true); }, 1, false},
        {"left aligned, icon", "Kitchen and food",
         [](ListCMD* r) {
             r->setCentered(false);
             r->setPictureNormal(DeckIcon());
         },
         0, false},
        {"icon, checked", "Kitchen and food",
         [](ListCMD* r) {
             r->setCentered(false);
             r->setPictureNormal(DeckIcon());
         },
         0, true},
        {"right to left, icon", QString::fromUtf8("\u0643\u0644\u0645\u0627\u062a \u0627\u0644\u0633\u0641\u0631"),
         [](ListCMD* r) {
             r->setCentered(false);
             r->setPictureAlign(2);
             r->setPictureNormal(DeckIcon());
         },
         1, false},
        {"underlined, bold", "Exam vocabulary",
         [](ListCMD* r) {
             r->setUnderline(true);
             r->setFontBold(true);
         },
         0, false},
        {"disabled", "Archived set", [](ListCMD*) {}, 0, false},
    };
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(GalleryLabel(row.title), r, 0);
        auto* item = new ListCMD(page);
        // The caption and a font size of 11 come in through ReadProperties, as from a loaded
        // layout. The row's set-up function runs after that, then the size and Checked are set.
        item->ReadProperties(PropertyBag(QVariantMap{{"Caption", row.caption}, {"FontSize", 11}}));
        row.setUp(item);
        item->setFixedSize(320, 40);
        item->Checked = row.checked;
        grid->addWidget(item, r, 1);
        // The disabled row is found by its title string, so renaming the title would leave that
        // row enabled.
        const bool disable = row.title == "disabled";
        // row is captured by value because the rows list is local and is gone by the time the
        // gallery is shown. Disabling happens before the draw. Hover rows go through
        // WhenMouseEnter, and all other rows redraw directly.
        GalleryAfterShown(item, [item, row, disable] {
            if (disable)
                item->setEnabled(false);
            if (row.state == 1)
                item->WhenMouseEnter();
            else
                item->redraw();
        });
        ++r;
    }
    return page;
}

GalleryPage listRows(20, "List-row button (ListCMD)", ListRows);

} // namespace
