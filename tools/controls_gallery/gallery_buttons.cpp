// Gallery sections of the drawn push buttons: every look of cmd and NewCMD.

#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

using OleColor::RGB;

namespace {

// A small "play" glyph: dark on the given ground (an opaque bitmap, as the windows use).
Picture Glyph(const QColor& ground, const QColor& ink) {
    // The RGB32 image has no alpha channel, so the ground colour fills every pixel not covered by
    // the ink disc.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // The triangle is painted in the ground colour over the disc, so it reads as a hole cut into
    // the disc while the whole image stays opaque.
    p.setBrush(ground);
    QPainterPath triangle;
    triangle.moveTo(6, 4.5);
    triangle.lineTo(12, 8);
    triangle.lineTo(6, 11.5);
    triangle.closeSubpath();
    p.drawPath(triangle);
    return Picture::FromImage(image);
}

// Puts a button into a state once the gallery has shown it (showing repaints in state 0).
void ShowState(cmd* button, int state, bool enabled) {
    // The change is deferred through GalleryAfterShown so the first paint on show does not undo
    // it. A disabled button ignores the state. Otherwise state 1 calls DrawLarge, state 2 calls
    // DrawSmall, and state 0 leaves the button as shown.
    GalleryAfterShown(button, [button, state, enabled] {
        if (!enabled) {
            button->setEnabled(false);
            return;
        }
        if (state == 1)
            button->DrawLarge();
        else if (state == 2)
            button->DrawSmall();
    });
}

// Column headers. Indices 0 to 2 are passed as the state to ShowState; "disabled" (3) is sent as
// state 0 with enabled set to false.
const char* const kStates[] = {"normal", "hover", "pressed", "disabled"};

QWidget* DrawnButtons(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(12);
    for (int s = 0; s < 4; ++s)
        grid->addWidget(GalleryLabel(kStates[s]), 0, s + 1);

    // Each row pairs a title with a set-up function. The function is applied to each of the four
    // buttons in that row, so every state column shows the same configuration.
    struct Row {
        QString title;
        std::function<void(cmd*)> setUp;
    };
    // This window colour is used as the glyph ground in rows drawn on the window background, so
    // the opaque glyph square blends in.
    const QColor window(240, 240, 240);
    const QList<Row> rows = {
        {"bordered",
         [](cmd* b) {
             b->setBorder(true);
             b->setCaption("Study now");
         }},
        {"with icon",
         [window](cmd* b) {
             b->setBorder(true);
             b->setCaption("Play");
             b->setPictureNormal(Glyph(window, QColor(40, 110, 200)));
         }},
        {"icon only",
         [window](cmd* b) {
             b->setBorder(true);
             b->setPictureNormal(Glyph(window, QColor(40, 110, 200)));
         }},
        {"left aligned",
         [window](cmd* b) {
             b->setCentered(false);
             b->setCaption("Card sets");
             b->setPictureNormal(Glyph(window, QColor(60, 140, 60)));
         }},
        {"right to left",
         [window](cmd* b) {
             b->setBorder(true);
             b->setPictureAlign(2);
             b->setCaption(QString::fromUtf8("\u0627\u0628\u062f\u0623 \u0627\u0644\u0622\u0646"));
             b->setPictureNormal(Glyph(window, QColor(40, 110, 200)));
         }},
        {"menu entry",
         [](cmd* b) {
             b->setCaption("Settings");
             b->setUnderlineOnHover(true);
         }},
        {"link",
         [](cmd* b) {
             b->setCaption("Open the website");
             b->setUnderline(true);
             b->setFontColor(RGB(0, 102, 204));
         }},
        {"heading",
         [](cmd* b) {
             b->setCaption("My card sets");
             b->setFontBold(true);
             b->setFontSize(11);
             b->setAndroidButton(false);
         }},
        {"on white page",
         [](cmd* b) {
             b->setBorder(true);
             b->setBackBorderColor(RGB(255, 255, 255));
             b->setBackColor(RGB(255, 255, 255));
             b->setCaption("Show answer");
         }},
        {"wrapped caption",
         [](cmd* b) {
             b->setBorder(true);
             b->setCaption("Review cards ahead of time");
         }},
    };
    int r = 1;
    for (const Row& row : rows) {
        grid->addWidget(GalleryLabel(row.title), r, 0);
        for (int s = 0; s < 4; ++s) {
            auto* button = new cmd(page);
            // The row is recognised by its title string: the "wrapped caption" row gets 110x44 so
            // its long caption must wrap, and every other row gets 140x30. Renaming that title
            // changes the size.
            button->setFixedSize(row.title == "wrapped caption" ? QSize(110, 44) : QSize(140, 30));
            row.setUp(button);
            grid->addWidget(button, r, s + 1);
            // Column s=3 maps to state 0 with the button disabled. Columns 0 to 2 pass s straight
            // through as the state.
            ShowState(button, s == 3 ? 0 : s, s != 3);
        }
        ++r;
    }

    // Blinking: both phases of a flashing button and of the download button. Switching DownloadButton
    // off stops the blink timer without a repaint, so the phase stays on view.
    grid->addWidget(GalleryLabel("blink phase 1"), r, 1);
    grid->addWidget(GalleryLabel("blink phase 2"), r, 2);
    grid->addWidget(GalleryLabel("download phase 1"), r, 3);
    grid->addWidget(GalleryLabel("download phase 2"), r, 4);
    ++r;
    grid->addWidget(GalleryLabel("flashing"), r, 0);
    for (int column = 0; column < 4; ++column) {
        const bool download = column >= 2;
        // Worked example: columns 0 and 2 get 1 tick and columns 1 and 3 get 2 ticks, so each pair
        // shows phase 1 next to phase 2. Columns 2 and 3 are the download button.
        const int ticks = column % 2 + 1;
        auto* button = new cmd(page);
        button->setBorder(true);
        if (download) {
            button->setFixedSize(160, 44);
            button->setCentered(false);
            button->setCaption("Download Card Sets");
            button->setPictureNormal(Picture::FromResource(29));
        } else {
            button->setFixedSize(140, 30);
            button->setCaption("New cards");
        }
        grid->addWidget(button, r, column + 1);
        // Flash, and DownloadButton for the download columns, are switched on only after show.
        // FlashTimer_Timer is then called by name through the meta-object system, once per tick,
        // so it must stay an invokable slot under exactly that name; invokeMethod on an unknown
        // name does nothing and returns false.
        GalleryAfterShown(button, [button, ticks, download] {
            button->setFlash(true);
            if (download)
                button->setDownloadButton(true);
            for (int tick = 0; tick < ticks; ++tick)
                QMetaObject::invokeMethod(button, "FlashTimer_Timer");
            button->setDownloadButton(false);
        });
    }
    return page;
}

// Each of NewCMD types 0 to 9 gets a row. Every state sits in its own 150x46 cell, with the button
// inset at (6,5) and sized 136x36. Spacing is 0 so the cell backgrounds meet without gaps.
QWidget* SkinnedButtons(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(0);
    for (int s = 0; s < 4; ++s)
        grid->addWidget(GalleryLabel(kStates[s]), 0, s + 1);
    // names, onWhite and captions are parallel arrays indexed by button type, so all three must
    // keep ten entries in the same order.
    const char* const names[10] = {"0 green",        "1 red",           "2 blue",     "3 green (window)",
                                   "4 red (window)", "5 blue (window)", "6 sky blue", "7 sky blue (window)",
                                   "8 amber",        "9 amber (window)"};
    const bool onWhite[10] = {true, true, true, false, false, false, true, false, true, false};
    const char* const captions[10] = {"Study",       "Delete", "Continue", "Start",    "Cancel",
                                      "Create card", "Apply",  "OK",       "Download", "Retry"};
    for (int type = 0; type < 10; ++type) {
        grid->addWidget(GalleryLabel(names[type]), type + 1, 0);
        for (int s = 0; s < 4; ++s) {
            auto* cell = new QWidget(page);
            // Without auto-fill the palette's Window colour would not be painted, and the button
            // would sit on whatever the page draws.
            cell->setAutoFillBackground(true);
            QPalette palette = cell->palette();
            palette.setColor(QPalette::Window, onWhite[type] ? Qt::white : QColor(240, 240, 240));
            cell->setPalette(palette);
            cell->setFixedSize(150, 46);
            auto* button = new NewCMD(cell);
            button->setGeometry(6, 5, 136, 36);
            button->setButtonType(type);
            button->setCaption(captions[type]);
            button->setFontColor(RGB(255, 255, 255));
            button->setFontHoverColor(RGB(255, 255, 255));
            button->setFontBold(true);
            // Only types 5 and 8 get the resource-29 picture, and those buttons are centred.
            if (type == 5 || type == 8) {
                button->setCentered(true);
                button->setPictureNormal(Picture::FromResource(29));
            }
            grid->addWidget(cell, type + 1, s + 1);
            ShowState(button, s == 3 ? 0 : s, s != 3);
        }
    }
    return page;
}

GalleryPage drawnButtons(10, "Drawn push buttons (cmd)", DrawnButtons);
GalleryPage skinnedButtons(11, "Skinned push buttons (NewCMD)", SkinnedButtons);

} // namespace
