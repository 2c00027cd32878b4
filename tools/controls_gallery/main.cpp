// Shows every own control on one scrollable window; "--out FILE" renders it to a PNG and quits,
// "--only TITLE" restricts it to the sections whose title contains TITLE.
#include "tools/controls_gallery/GalleryPage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGroupBox>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

// A function-local static is constructed on first use, so static GalleryPage objects in other
// files can register here whatever order the files' statics are initialised in.
QList<GallerySection>& gallerySections() {
    static QList<GallerySection> sections;
    return sections;
}

// Each registration appends one section in the order the constructors run. main sorts a copy with
// a stable sort, so sections with equal order values keep that registration order.
GalleryPage::GalleryPage(int order, const QString& title, Factory factory) {
    gallerySections().append({order, title, std::move(factory)});
}

namespace {

// A QPointer becomes null when its object is destroyed, so RunAfterShown skips an action whose
// context has been deleted.
struct AfterShown {
    QPointer<QObject> context;
    std::function<void()> action;
};

QList<AfterShown>& afterShownActions() {
    static QList<AfterShown> actions;
    return actions;
}

// Once the window is shown and its pending events are done: the looks of hover, press and blink.
void RunAfterShown() {
    // Handling the pending show and layout events first means each action runs against a laid-out
    // window.
    QCoreApplication::processEvents();
    // std::exchange takes the queued actions and leaves the list empty. Actions queued while these
    // run go into the fresh list and are not touched by this loop.
    const QList<AfterShown> actions = std::exchange(afterShownActions(), {});
    for (const AfterShown& entry : actions) {
        if (entry.context)
            entry.action();
    }
}

} // namespace

void GalleryAfterShown(QObject* context, std::function<void()> action) {
    afterShownActions().append({context, std::move(action)});
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption outOption("out", "Save the gallery as a PNG file and quit.", "file");
    QCommandLineOption onlyOption("only", "Show only sections whose title contains this text.", "title");
    QCommandLineOption delayOption("delay", "Milliseconds to wait before saving (for browser pages).", "ms", "1500");
    parser.addOptions({outOption, onlyOption, delayOption});
    parser.process(app);

    // The sort works on a copy, so the registry itself keeps registration order.
    auto sections = gallerySections();
    std::stable_sort(sections.begin(), sections.end(),
                     [](const GallerySection& a, const GallerySection& b) { return a.order < b.order; });

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (const auto& section : sections) {
        // The match ignores case: "--only butt" keeps a section titled "Buttons".
        if (parser.isSet(onlyOption) && !section.title.contains(parser.value(onlyOption), Qt::CaseInsensitive))
            continue;
        auto* box = new QGroupBox(section.title);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(section.factory(box));
        layout->addWidget(box);
    }
    layout->addStretch();

    if (parser.isSet(outOption)) {
        // WA_DontShowOnScreen lets the widget be shown and laid out without a visible window, so
        // grab() has real geometry.
        content->setAttribute(Qt::WA_DontShowOnScreen);
        content->show();
        content->adjustSize();
        const QString out = parser.value(outOption);
        QTimer::singleShot(0, &RunAfterShown);
        // toInt() gives 0 for a non-numeric --delay. The exit code is 0 when the PNG was written
        // and 1 otherwise. Capturing by reference is sound because main stays inside app.exec()
        // until then.
        QTimer::singleShot(parser.value(delayOption).toInt(), [&] {
            const bool saved = content->grab().save(out);
            app.exit(saved ? 0 : 1);
        });
        return app.exec();
    }

    QScrollArea area;
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(900, 700);
    area.setWindowTitle("Mnemora controls");
    area.show();
    QTimer::singleShot(0, &RunAfterShown);
    return app.exec();
}
