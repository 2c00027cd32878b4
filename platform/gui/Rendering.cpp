#include "platform/gui/Rendering.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWidget>
#include <QQuickWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// Qt's own setter of the context that every OpenGL context of the program shares with (the getter is
// QOpenGLContext::globalShareContext); the browser engine sets it through the same function.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace platform::Rendering {

namespace {

// The context this file set as the shared one: a stand-in until the first page, then the real one.
QOpenGLContext* s_shared = nullptr;
bool s_putOff = false;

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

bool SoftwareForced() {
    const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    return !forced.isEmpty() && forced != "0" && forced.toLower() != "false";
}

// Whether the program will run on an X display whose OpenGL is drawn by the processor; asked on a
// connection of its own, before the application object has one.
bool SoftwareXDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() ? !platform.startsWith("xcb") : qgetenv("XDG_SESSION_TYPE") == "wayland")
        return false;
    if (qgetenv("DISPLAY").isEmpty())
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool software = !xcb_connection_has_error(connection) && (SoftwareForced() || !DirectRendering(connection));
    xcb_disconnect(connection);
    return software;
}

void DeleteSharedContext() {
    if (QOpenGLContext::globalShareContext() == s_shared)
        qt_gl_set_global_share_context(nullptr);
    delete s_shared;
    s_shared = nullptr;
}

} // namespace

void BeforeApplication() {
    if (QCoreApplication::instance() || QOpenGLContext::globalShareContext() || !SoftwareXDisplay())
        return;
    // A shared context that is never made keeps both the engine and the application object from making
    // one; the attribute tells them (and Qt's OpenGL widgets) that contexts are shared.
    s_putOff = true;
    s_shared = new QOpenGLContext;
    qt_gl_set_global_share_context(s_shared);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qAddPostRoutine(DeleteSharedContext);
}

void ChooseForDisplay() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    if (SoftwareForced() || !DirectRendering(x11->connection()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void PrepareForPages(QWidget* window) {
    // A page's view composes through the same kind of surface as a scene widget does; the toolkit sizes
    // up a window's surface from its children, shown or not, when it makes the native window. The
    // scene widget stays hidden and empty: it loads nothing.
    auto* stand = new QQuickWidget(window);
    stand->setObjectName(QStringLiteral("pageSurface"));
    stand->hide();
}

void BeforeFirstPage() {
    if (!s_putOff)
        return;
    s_putOff = false;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    QOpenGLContext* standIn = s_shared;
    s_shared = context;
    qt_gl_set_global_share_context(context);
    delete standIn;
}

} // namespace platform::Rendering
