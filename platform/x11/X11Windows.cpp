#include "X11Windows.h"

#include "ClipboardOwner.h"
#include "FrameExtents.h"
#include "QtConnection.h"
#include "WindowHints.h"
#include "XWindowOnScreen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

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

int serveClipboardOnX(const QImage& picture, const QString& claim, int argc, char** argv)
{
    if (!claim.startsWith(claimPrefix))
        return 1;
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
