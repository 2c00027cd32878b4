#include "platform/gui/Rendering.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform::Rendering {

namespace {

// Whether the X server offers direct rendering, without which its OpenGL is drawn by the processor.
// A question to the server, answered in well under a millisecond: an OpenGL context made to read
// its renderer's name would load the driver and cost a fifth of a second at every start.
bool DirectRendering(xcb_connection_t* connection) {
    for (const char* name : {"DRI3", "DRI2"}) {
        const xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, uint16_t(std::strlen(name)), name);
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        if (present)
            return true;
    }
    return false;
}

} // namespace

void ChooseForDisplay() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    const bool software =
        (!forced.isEmpty() && forced != "0" && forced.toLower() != "false") || !DirectRendering(x11->connection());
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace platform::Rendering
