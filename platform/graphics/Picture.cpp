#include "Picture.h"

namespace platform {

const Bitmap& Picture::bitmap()
{
    if (!m_bitmap)
        setBitmap(Bitmap());
    return *m_bitmap;
}

void Picture::setBitmap(const Bitmap& bitmap)
{
    m_bitmap = bitmap;
    emit changed();
}

} // namespace platform
