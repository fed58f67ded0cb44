#include "QtConnection.h"

#include <QGuiApplication>

namespace platform {

xcb_connection_t* qtXcbConnection()
{
    // The offscreen platform answers as an X11 application too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace platform
