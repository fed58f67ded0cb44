#pragma once

#include "Bitmap.h"

#include <QObject>
#include <optional>

namespace platform {

// What an image control shows: nothing at first, afterwards a bitmap.
// A picture given a bitmap keeps its own copy; the giver may drop its own at once.
class Picture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The graphic it holds, or null; reading it never creates one.
    const Bitmap* graphic() const { return m_bitmap ? &*m_bitmap : nullptr; }

    // The bitmap accessor: a picture that holds no graphic is first given an
    // empty 0 × 0 bitmap (and says it changed).
    const Bitmap& bitmap();

    void setBitmap(const Bitmap& bitmap);

    // Writes the graphic as a BMP file (see saveBmpFile); nothing without one.
    void SaveToFile(const QString& fileName) const;

signals:
    void changed();

private:
    std::optional<Bitmap> m_bitmap;
};

} // namespace platform
