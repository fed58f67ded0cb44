#pragma once

#include "Bitmap.h"

#include <QString>
#include <cstdlib>
#include <memory>

namespace platform {

// A compressed JPEG stream in memory.
class JpegStream {
public:
    const unsigned char* data() const { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    friend class TJPEGImage;
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> m_data;
    size_t m_size = 0;
};

// The JPEG encoder object: takes a copy of a bitmap and writes it as a baseline
// JFIF file at quality 90, colour, not progressive (libjpeg, float DCT, the
// standard tables, 2×2 chroma subsampling). One object per save.
//
// A fatal error of the library throws PlatformError "JPEG error #<code>", the
// library's message code; its warnings are dropped.
class TJPEGImage {
public:
    TJPEGImage() = default;

    // Keeps its own copy of `bitmap` (shared until either is written).
    void Assign(const Bitmap& bitmap) { m_bitmap = bitmap; }

    // The whole compressed stream; empty for an empty bitmap.
    JpegStream compress() const;

    // Compresses into memory first, then writes the stream to the file in one
    // block (see writeFileSafely). An empty bitmap writes nothing.
    void SaveToFile(const QString& fileName) const;

private:
    Bitmap m_bitmap;
};

} // namespace platform
