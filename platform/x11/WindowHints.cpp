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

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr quint32 MwmHintsFunctions = 1u << 0;
constexpr quint32 MwmHintsDecorations = 1u << 1;
constexpr quint32 MwmFuncResize = 1u << 1;
constexpr quint32 MwmFuncMove = 1u << 2;
constexpr quint32 MwmFuncMaximize = 1u << 4;
constexpr quint32 MwmFuncClose = 1u << 5;

} // namespace

void setNoMinimizeHint(const QWidget* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->internalWinId())
        return;
    const xcb_atom_t motif = internAtom(c, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE)
        return;
    // Listed one by one: window managers do not all read "all but" (the
    // all-functions bit with exceptions) the same way.
    const std::array<quint32, 5> hints{MwmHintsFunctions | MwmHintsDecorations,
                                       MwmFuncResize | MwmFuncMove | MwmFuncMaximize | MwmFuncClose, 0, 0, 0};
    const xcb_window_t id = xcb_window_t(window->internalWinId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, uint32_t(hints.size()), hints.data());

    // Not all window managers read those hints for the minimise (openbox does
    // not): the type of window that none of them minimises, a toolbar, goes
    // first among the window's types; a window manager that knows it takes it.
    const xcb_atom_t typeAtom = internAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = internAtom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (typeAtom == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE)
        return;
    QList<quint32> types = property32(c, id, typeAtom, XCB_ATOM_ATOM);
    types.removeAll(toolbar);
    types.prepend(toolbar);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, typeAtom, XCB_ATOM_ATOM, 32, uint32_t(types.size()), types.data());
}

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
