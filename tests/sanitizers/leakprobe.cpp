// Leaks on purpose from where the libraries under the program call our code (a page's script answer, a
// timer, a chart's signal), or not at all ("none"), for the test that shows the leak check sees our own
// leaks there and the libraries' own leaks nowhere.

#include <QApplication>
#include <QLineSeries>
#include <QTimer>
#include <QWebEnginePage>

#include <cstring>

namespace {

char* volatile kept = nullptr;

// Each allocates itself (the leak's stack keeps only the allocator and its caller) and out of line, so
// that the report names it.
[[gnu::noinline]] void LeakInPageCallback() {
    kept = new char[4096];
    std::memset(kept, 1, 4096);
    kept = nullptr;
}
[[gnu::noinline]] void LeakInTimer() {
    kept = new char[4096];
    std::memset(kept, 2, 4096);
    kept = nullptr;
}
[[gnu::noinline]] void LeakInChartSignal() {
    kept = new char[4096];
    std::memset(kept, 3, 4096);
    kept = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QByteArray where = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QLineSeries series;
    QObject::connect(&series, &QXYSeries::pointAdded, [&](int) {
        if (where == "chart")
            LeakInChartSignal();
    });
    series.append(1, 2);

    QWebEnginePage page;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (where == "timer")
            LeakInTimer();
        app.quit();
    });
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) {
        page.runJavaScript(QStringLiteral("6*7"), [&](const QVariant&) {
            if (where == "page")
                LeakInPageCallback();
            timer.start();
        });
    });
    page.setHtml(QStringLiteral("<html><body>x</body></html>"));
    QTimer::singleShot(120000, &app, [&] { app.exit(3); });
    return app.exec();
}
