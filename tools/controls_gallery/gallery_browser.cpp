// The browser-hosted controls in English and in Arabic (right to left).

#include "controls/HtmlTextBox.h"
#include "controls/MyHtmlLabel.h"
#include "controls/wbPreview.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Builds a two-column grid with one row per pair, in list order: the caption sits top-aligned in
// column 0 and the control in column 1. Each control is reparented to the new box, so controls
// created without a parent end up owned by it. Column 1 stretches so the controls take any spare
// width.
QWidget* captioned(QWidget* parent, const QList<QPair<QString, QWidget*>>& rows) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [caption, widget] : rows) {
        grid->addWidget(new QLabel(caption, box), row, 0, Qt::AlignTop);
        widget->setParent(box);
        grid->addWidget(widget, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return box;
}

MyHtmlLabel* label(qint32 backColor, bool rightToLeft, const QString& html) {
    auto* control = new MyHtmlLabel;
    control->setFixedSize(420, 60);
    control->setBackColor(backColor);
    control->loadControls();
    // The global direction flag is switched only for the setData call and then put back, so the
    // rest of the application keeps its direction. The MyHtmlLabel takes its colour and runs
    // loadControls before this point.
    const bool saved = BaseMod::RightToLeft;
    BaseMod::RightToLeft = rightToLeft;
    control->setData(html);
    BaseMod::RightToLeft = saved;
    return control;
}

QWidget* Labels(QWidget* parent) {
    return captioned(
        parent,
        {{QStringLiteral("English, white"),
          label(16777215, false,
                QStringLiteral("Opening the card database... <a href='about:retry'>Retry</a><br><b>Please wait</b>"))},
         {QStringLiteral("Arabic, default colour"),
          label(15790320, true, QStringLiteral("جارٍ فتح قاعدة بيانات البطاقات... <b>يرجى الانتظار</b>"))}});
}

// Unlike the labels, the text box gets its direction through Qt's own layout direction rather than
// the global flag. loadControls runs last, after colour, lock, text and direction have been set.
HtmlTextBox* textBox(qint32 backColor, const QString& text, bool locked, bool rightToLeft) {
    auto* box = new HtmlTextBox;
    box->setFixedSize(420, 34);
    box->setBackColor(backColor);
    box->setLocked(locked);
    box->setText(text);
    if (rightToLeft)
        box->setLayoutDirection(Qt::RightToLeft);
    box->loadControls();
    return box;
}

// The rows cover an editable box, a locked box holding a folder path, an empty box with a null
// QString, and a right-to-left box.
QWidget* TextBoxes(QWidget* parent) {
    return captioned(parent, {{QStringLiteral("Search box"), textBox(15790320, QStringLiteral("apple"), false, false)},
                              {QStringLiteral("Locked folder"),
                               textBox(16777215, QStringLiteral("/home/learner/ZorvekData/"), true, false)},
                              {QStringLiteral("Empty"), textBox(16777215, QString(), false, false)},
                              {QStringLiteral("Arabic"), textBox(16777215, QStringLiteral("تفاحة"), false, true)}});
}

// Reads the numbered resource as text of type "TEXT" and loads it as HTML into a fixed 420x230
// viewer.
wbPreview* viewer(int resource) {
    auto* control = new wbPreview;
    control->setFixedSize(420, 230);
    control->loadHtml(FileHandlingMod::ReadResourceText(resource, QStringLiteral("TEXT")));
    return control;
}

QWidget* Viewers(QWidget* parent) {
    return captioned(parent, {{QStringLiteral("Getting Started"), viewer(23)},
                              {QStringLiteral("Arabic"), viewer(22)},
                              {QStringLiteral("Main window help"), viewer(17)}});
}

} // namespace

// Each gallery page is a global object built from a number, a title and the function that builds
// its widgets.
GalleryPage htmlLabels(120, "HTML label (MyHtmlLabel)", Labels);
GalleryPage htmlTextBoxes(121, "Single-line text box (HtmlTextBox)", TextBoxes);
GalleryPage pageViewers(131, "Read-only page viewer (wbPreview)", Viewers);
