#include "Clipboard.h"

#include "PlatformError.h"
#include "Texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Whether the X server names a window of this connection as the CLIPBOARD
// selection's owner. Qt only warns when its claim fails (a claim whose time is
// older than the selection's last change has no effect), and keeps reporting
// that it owns the clipboard, so the server is asked instead.
bool serverSaysWeOwn(xcb_connection_t* connection)
{
    static const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    free(atom);
    if (!owner)
        return false;
    // Every resource a client creates carries the client's id base.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool ours = owner->owner != XCB_NONE && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
    free(owner);
    return ours;
}

bool tookOwnership(QClipboard* clipboard, const QMimeData* data)
{
    // (The offscreen platform answers as an X11 application too, without a connection.)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        return serverSaysWeOwn(x11->connection());
    // Platforms that track ownership say so; those that keep the clipboard in
    // the process (offscreen) hand back the data just set.
    return clipboard->ownsClipboard() || clipboard->mimeData() == data;
}

} // namespace

void Clipboard::Assign(const Bitmap& bitmap)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw PlatformError(texts::cannotOpenClipboard());

    // A copy of its own in one 32-bit layout that every image writer takes:
    // nothing the program does later, nor a screen grab's shared memory going
    // back to its pool, reaches what the clipboard offers.
    QImage pixels = bitmap.image().convertToFormat(QImage::Format_RGB32);
    if (pixels.constBits() == bitmap.image().constBits())
        pixels = pixels.copy();
    if (!bitmap.isEmpty() && pixels.isNull())
        throw PlatformError(texts::outOfSystemResources(
            QStringLiteral("a %1 x %2 picture for the clipboard").arg(bitmap.width()).arg(bitmap.height())));

    auto data = std::make_unique<QMimeData>();
    data->setImageData(pixels);
    QMimeData* offered = data.get();
    clipboard->setMimeData(data.release()); // the clipboard owns it from here on
    if (!tookOwnership(clipboard, offered))
        throw PlatformError(texts::cannotOpenClipboard());
}

Clipboard& clipboard()
{
    static Clipboard instance;
    return instance;
}

} // namespace platform
