#include "Clipboard.h"

#include "Texts.h"
#include "core/PlatformError.h"
#include "core/Texts.h"
#include "session/Desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace platform {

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
    const std::unique_ptr<ClipboardClaim> claim = desktop().windows().claimClipboard(); // from before the change
    clipboard->setMimeData(data.release()); // the clipboard owns it from here on
    if (!claim->tookOwnership(clipboard, offered))
        throw PlatformError(texts::cannotOpenClipboard());
}

Clipboard& clipboard()
{
    static Clipboard instance;
    return instance;
}

} // namespace platform
