#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

struct xcb_connection_t;

// Looks at windows the way the X server and the window manager see them, over
// a connection of its own.
class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    // The window's client area, and its outermost frame (the window manager's,
    // or the window itself without one), in root coordinates.
    QRect clientRect(quint32 window);
    QRect frameRect(quint32 window);
    quint32 frameOf(quint32 window);

    bool viewable(quint32 window);

    // WM_STATE: 1 normal, 3 iconic, 0 withdrawn; -1 when not set.
    int wmState(quint32 window);

    bool windowManagerRuns();

    // The close command a user gives through the window manager
    // (_NET_CLOSE_WINDOW: the manager asks the window to close).
    void closeThroughWindowManager(quint32 window);

    // Waits until the server has handled everything sent on this connection.
    void sync();

private:
    quint32 atom(const char* name);
    xcb_connection_t* m_connection;
    quint32 m_root;
};

// Runs an X tool (xdotool, xrandr) to its end; its exit code, -1 when it
// could not run. Its error output goes to the test's.
int runTool(const QString& program, const QStringList& arguments);

class QWidget;

// Drags with the left button from `from` to `to` (screen pixels) with real
// pointer events, as a user would: first the pointer rests over `target` until
// the window takes it (a window manager may hold the pointer for a moment after
// a window appears), then press, move, release, each delivered before the next.
// False when `target` never saw the pointer.
// `beforeRelease`, when given, runs while the button is still held.
bool dragWithPointer(QWidget* target, QPoint from, QPoint to, const std::function<void()>& beforeRelease = {});
