#pragma once

#include "graphics/Bitmap.h"

namespace platform {

// The system clipboard, shared with every other program on the desktop.
class Clipboard {
public:
    // Puts a copy of `bitmap` on the clipboard in place of everything it held,
    // as a picture other programs can paste (on X: image/png, image/bmp and the
    // other image formats Qt derives from it). Later changes to the bitmap's
    // owner do not reach the copy. Throws PlatformError "无法打开剪贴板" when the
    // program cannot become the clipboard's owner; the clipboard then keeps what
    // it held. An empty bitmap is refused by the caller: it has nothing to paste.
    void Assign(const Bitmap& bitmap);
};

// The program's one clipboard object.
Clipboard& clipboard();

} // namespace platform
