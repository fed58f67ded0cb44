/*
 * Records in a window's WM_HINTS whether it should start iconified or normal, by reading the
 * property, changing two fields and writing all nine back. Without an X11 connection or a native
 * window it does nothing.
 */
#include "WindowHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {

namespace {

// WM_HINTS as ICCCM lays it out: nine 32-bit fields, the first the flags.
constexpr quint32 StateHint = 1u << 1;
constexpr quint32 NormalState = 1;
constexpr quint32 IconicState = 3;

} // namespace

void setInitialStateHint(const QWidget* window, bool minimised)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window || !window->internalWinId())
        return;
    const xcb_window_t id = xcb_window_t(window->internalWinId());

    // Fields that a missing or short property does not supply stay zero, so their flags stay
    // unset.
    std::array<quint32, 9> hints{};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply && reply->format == 32) {
        const int fields = qMin(xcb_get_property_value_length(reply) / 4, int(hints.size()));
        std::memcpy(hints.data(), xcb_get_property_value(reply), size_t(fields) * 4);
    }
    std::free(reply);

    // The bit is added to the flags already read, so other hints on the window survive the
    // replacing write below.
    hints[0] |= StateHint;
    hints[2] = minimised ? IconicState : NormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints.data());
}

} // namespace platform
