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
#include <QScopeGuard>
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
        if (frame.kind == platform::EndpointFrame::PassFile)
            OpenAssosiatedFile(GetSharedData(frame.count));
        else if (OldWindowProc)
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
