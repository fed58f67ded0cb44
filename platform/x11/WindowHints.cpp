#include "WindowHints.h"

#include "QtConnection.h"
#include "WindowProperties.h"

#include <QWidget>
#include <array>

namespace platform {

namespace {

// WM_HINTS as ICCCM lays it out: nine 32-bit fields, the first the flags.
constexpr quint32 StateHint = 1u << 1;
constexpr quint32 NormalState = 1;
constexpr quint32 IconicState = 3;

} // namespace

void setInitialStateHint(const QWidget* window, bool minimised)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->internalWinId())
        return;
    const xcb_window_t id = xcb_window_t(window->internalWinId());

    // The other hints as Qt set them, kept.
    std::array<quint32, 9> hints{};
    const QList<quint32> set = property32(c, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    for (qsizetype i = 0; i < qMin(set.size(), qsizetype(hints.size())); ++i)
        hints[size_t(i)] = set[i];

    hints[0] |= StateHint;
    hints[2] = minimised ? IconicState : NormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints.data());
}

} // namespace platform
