/*
 * Keeps one optional bitmap and routes each change, even the first empty one, through setBitmap,
 * which stores before it signals.
 */
#include "Picture.h"

#include "BmpFile.h"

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

void Picture::SaveToFile(const QString& fileName) const
{
    if (m_bitmap)
        saveBmpFile(*m_bitmap, fileName);
}

} // namespace platform
