#include "X11Windows.h"

#include "ClipboardOwner.h"
#include "FrameExtents.h"
#include "QtConnection.h"
#include "Texts.h"
#include "WindowHints.h"
#include "XWindowOnScreen.h"
#include "XcbReply.h"
#include "WindowProperties.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace platform {

namespace {

class ServerClipboardClaim : public ClipboardClaim {
public:
    bool tookOwnership(QClipboard*, const QMimeData*) override
    {
        xcb_connection_t* x11 = qtXcbConnection();
        return x11 && serverSaysWeOwnClipboard(x11);
    }
};

// What X11Windows::clipboardKeeperClaim() says before the owner window.
const QLatin1String claimPrefix("x11:");

// The X display the keeper is to serve, as Qt will pick it: the -display
// option, else $DISPLAY.
QByteArray keeperDisplayName(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0)
            return argv[i + 1];
    }
    return qgetenv("DISPLAY");
}

bool displayReachable(const QByteArray& name)
{
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    const bool reached = connection && xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

} // namespace

std::unique_ptr<WindowLeaving> X11Windows::watchLeaving(const QWidget* window) const
{
    return std::make_unique<XWindowOnScreen>(window);
}

std::optional<QMargins> X11Windows::frameExtentsBeforeMapping(const QWidget* window) const
{
    return platform::frameExtentsBeforeMapping(window);
}

void X11Windows::setInitialStateHint(const QWidget* window, bool minimised) const
{
    platform::setInitialStateHint(window, minimised);
}

void X11Windows::setNoMinimizeHint(const QWidget* window) const
{
    platform::setNoMinimizeHint(window);
}

bool X11Windows::canPaintOn(PixelFormat format) const
{
    return !isIndexed(format);
}

std::unique_ptr<ClipboardClaim> X11Windows::claimClipboard() const
{
    return std::make_unique<ServerClipboardClaim>();
}

QString X11Windows::clipboardKeeperClaim() const
{
    xcb_connection_t* x11 = qtXcbConnection();
    if (!x11 || !serverSaysWeOwnClipboard(x11) || clipboardManagerRuns(x11))
        return {}; // not ours to keep, or the manager takes it over
    return claimPrefix + QString::number(clipboardOwner(x11));
}

bool X11Windows::hasOwnTray() const
{
    xcb_connection_t* x11 = qtXcbConnection();
    if (!x11)
        return false;
    // The tray of the screen the program's display names (Qt shows its
    // windows there), as the XEmbed system tray convention has it.
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    const QByteArray name = QByteArray("_NET_SYSTEM_TRAY_S") + QByteArray::number(screen);
    const xcb_atom_t selection = internAtom(x11, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    auto owner = xcbReply(xcb_get_selection_owner_reply(x11, xcb_get_selection_owner(x11, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

int serveClipboardOnX(const QImage& picture, const QString& claim, int argc, char** argv)
{
    if (!claim.startsWith(claimPrefix))
        return 1;
    // Qt would abort without a display; someone who started the keeper by
    // hand gets told why it cannot run.
    const QByteArray display = keeperDisplayName(argc, argv);
    if (!displayReachable(display)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(texts::keeperHasNoDisplay(QString::fromLocal8Bit(display))));
        return 1;
    }
    const xcb_window_t programsOwner = xcb_window_t(claim.mid(claimPrefix.size()).toULong());

    // The program ran on X; so does its keeper.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication keeper(argc, argv);
    xcb_connection_t* x11 = qtXcbConnection();
    if (!x11)
        return 1;
    // Another program's by now: the user has copied something else.
    const xcb_window_t owner = clipboardOwner(x11);
    if (owner != XCB_NONE && owner != programsOwner)
        return 0;

    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setImageData(picture);
    clipboard->setMimeData(data); // the clipboard owns it from here on
    if (!serverSaysWeOwnClipboard(x11))
        return 0;
    QObject::connect(clipboard, &QClipboard::changed, &keeper, [x11](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !serverSaysWeOwnClipboard(x11))
            QCoreApplication::quit();
    });
    return keeper.exec();
}

} // namespace platform
