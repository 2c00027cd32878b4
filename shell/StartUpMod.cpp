#include "shell/StartUpMod.h"

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/MediaPause.h"
#include "platform/Caught.h"
#include "platform/HandOverBlock.h"
#include "platform/Settings.h"
#include "shell/ShellLog.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace StartUpMod {

platform::WindowEndpoint::WindowProc OldWindowProc;
qint64 SharedPathLength = 0;

namespace {

platform::HandOverBlock::Writer& Mapping() {
    static platform::HandOverBlock::Writer block;
    return block;
}

QString MainHwndSetting() {
    return platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd"));
}

// The loaded window carrying the Tag (letter case ignored, as FormsModule::IsFormLoaded finds it).
QWidget* LoadedFormByTag(const QString& tag) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName().compare(tag, Qt::CaseInsensitive) == 0)
            return window;
    }
    return nullptr;
}

// A package handed over while another package run was under way, with its sender's answer.
struct WaitingPackage {
    QString path;
    std::function<void()> answer;
};

QList<WaitingPackage>& Waiting() {
    static QList<WaitingPackage> packages;
    return packages;
}

// Imports the waiting packages one after the other, in the order they came, each once no package window
// is left; the sender of each is answered when its import is over.
void ImportWaiting() {
    if (Waiting().isEmpty())
        return;
    if (QWidget* running = LoadedFormByTag(QStringLiteral("ImportExportFrm"))) {
        // Looked at again from the event loop once that window is gone, not inside its own modal run.
        static QPointer<QWidget> watched;
        if (watched != running) {
            watched = running;
            QObject::connect(running, &QObject::destroyed, qApp,
                             [] { QTimer::singleShot(0, qApp, [] { ImportWaiting(); }); });
        }
        return;
    }
    WaitingPackage next = Waiting().takeFirst();
    const auto answer = qScopeGuard([&next] {
        if (next.answer)
            next.answer();
        QTimer::singleShot(0, qApp, [] { ImportWaiting(); });
    });
    OpenAssosiatedFile(next.path);
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

void ActivatePrevInstance(const QString& path) {
    platform::Endpoints::Send(platform::Endpoints::DiscoveryName(), platform::EndpointFrame::activate());
    if (MainHwndSetting() == QLatin1String("-1") || path.isEmpty())
        return;
    SharedPathLength = path.toUtf8().size();
    if (CreateMapping(path))
        FindAndNotifyApp();
}

bool CreateMapping(const QString& path) {
    return Mapping().write(path.toUtf8());
}

void FindAndNotifyApp() {
    const auto release = qScopeGuard([] { Mapping().release(); });
    const QString window = MainHwndSetting();
    if (!platform::Endpoints::IsValidName(window))
        return;
    platform::Endpoints::SendAndAwaitDone(window, platform::EndpointFrame::passFile(SharedPathLength));
}

void NewWindowProc(const platform::EndpointFrame& frame) {
    try {
        if (frame.kind == platform::EndpointFrame::PassFile) {
            const QString path = GetSharedData(frame.count);
            QWidget* running = LoadedFormByTag(QStringLiteral("ImportExportFrm"));
            if (path.isEmpty() || (!running && Waiting().isEmpty())) {
                OpenAssosiatedFile(path);
                return;
            }
            // A package run is under way: its window keeps the front, and this package comes next, its
            // sender waiting until then. Dropped, it would be lost without a word.
            if (running)
                FormsModule::BringForward(running);
            Waiting().append({path, platform::WindowEndpoint::TakeAnswer()});
            ImportWaiting();
        } else if (OldWindowProc)
            OldWindowProc(frame);
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        // a failing import is the package window's to report; the sender gets its answer regardless
    }
}

QString GetSharedData(qint64 length) {
    return TrimBlanks(QString::fromUtf8(platform::HandOverBlock::Read(length)));
}

void OpenAssosiatedFile(const QString& path) {
    if (path.isEmpty())
        return;
    const MediaPause pause;
    const auto clearPath = qScopeGuard([] { BaseMod::CommandLinePath.clear(); });
    // A package run is under way: it gets the focus, and this path is not imported.
    if (QWidget* packageWindow = LoadedFormByTag(QStringLiteral("ImportExportFrm"))) {
        FormsModule::BringForward(packageWindow);
        return;
    }
    // A path that is not there (or not a path at all) has nothing to import.
    const QString shortPath = path.contains(QChar(0)) ? QString() : FileHandlingMod::ShortPath(path);
    if (!shortPath.isEmpty())
        ControlHooks::OpenImportExportFrm(shortPath, 1);
}

} // namespace StartUpMod
