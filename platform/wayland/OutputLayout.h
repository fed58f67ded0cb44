#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace platform {

// One output (monitor) as a Wayland compositor describes it.
struct OutputInfo {
    QString name;  // "DP-1", "HEADLESS-1": xdg-output's or wl_output's (version 4) name; may be empty
    QRect logical; // its place and size in the compositor's layout, in logical pixels
    QSize pixels;  // its size in device pixels, turned as the screen shows it
};

// The output's rectangle as the screen sources report monitors: its place in
// the layout and its size in device pixels, as Qt reports a screen (the
// top-left corner as the desktop places it, the size scaled).
QRect deviceRect(const OutputInfo& output);

// Which of `outputs` shows Qt's primary screen (named `primaryName`, at
// `primaryGeometry` in Qt's coordinates): the one of that name; else the one
// with that very rectangle (Qt on XWayland knows other names); else the one
// holding the rectangle's top-left corner; else the one at 0,0; else the first.
// -1 when there are no outputs.
int choosePrimaryOutput(const QList<OutputInfo>& outputs, const QString& primaryName, const QRect& primaryGeometry);

// The bounding rectangle of every output's device rectangle.
QRect desktopRect(const QList<OutputInfo>& outputs);

} // namespace platform
