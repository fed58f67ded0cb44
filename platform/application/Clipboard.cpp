#include "Clipboard.h"

#include "Texts.h"
#include "core/PlatformError.h"
#include "core/Texts.h"
#include "wayland/SelectionWatch.h"
#include "x11/ClipboardOwner.h"
#include "x11/QtConnection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace platform {

namespace {

using namespace std::chrono_literals;

// How long a Wayland compositor may take to make a selection it accepted known.
constexpr auto selectionLimit = 1s;

// Whether `data`, just set, is the system's clipboard now. `watch` follows the
// selection on a Wayland desktop that lets a program see it.
bool tookOwnership(QClipboard* clipboard, const QMimeData* data, SelectionWatch* watch)
{
    if (xcb_connection_t* x11 = qtXcbConnection())
        return serverSaysWeOwnClipboard(x11);
    if (watch)
        return clipboard->ownsClipboard() && watch->waitForSelectionOffering(data->formats(), selectionLimit);
    // Platforms that track ownership say so (a Wayland desktop without data
    // control only as far as Qt knows); those that keep the clipboard in the
    // process (offscreen) hand back the data just set.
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
    const std::unique_ptr<SelectionWatch> watch = SelectionWatch::start(); // from before the change
    clipboard->setMimeData(data.release()); // the clipboard owns it from here on
    if (!tookOwnership(clipboard, offered, watch.get()))
        throw PlatformError(texts::cannotOpenClipboard());
}

Clipboard& clipboard()
{
    static Clipboard instance;
    return instance;
}

} // namespace platform
