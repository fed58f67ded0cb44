#pragma once

#include <QImage>
#include <memory>
#include <optional>

namespace platform {

// Anonymous shared memory (memfd) that the compositor writes screen frames
// into. A grab's bitmap is that memory itself (no copy); when the bitmap is
// released the memory is kept as the one spare: its file, its mapping here and
// in the compositor (which maps a buffer once, and the grab reuses the buffer
// over it), but not its pages. Those are let go at once, so that no screen's
// worth of memory is held between captures, and made again in one call
// (fillSpare) before the next grab is written, not page by page as the
// compositor writes.
class MemfdPool : public std::enable_shared_from_this<MemfdPool> {
public:
    struct Block {
        int fd = -1;
        uchar* data = nullptr;
        size_t size = 0;
        // Names this memory among all the pool has made: no other block,
        // before or after, has the same.
        quint64 serial = 0;
    };

    static std::shared_ptr<MemfdPool> create();
    ~MemfdPool();

    // A block of at least `size` bytes, its pages made. Throws PlatformError.
    Block take(size_t size);

    // Makes the spare's pages now, where there is one, so that take() finds
    // them made.
    void fillSpare();

    // The spare's bytes, and how many of them are in memory (tests).
    size_t spareSize() const { return m_spare ? m_spare->size : 0; }
    size_t spareResidentBytes() const;

    // An image over the block's memory; releasing the last copy of it gives
    // the block back to the pool (or frees it once the pool is gone).
    QImage wrap(const Block& block, int width, int height, qsizetype bytesPerLine, QImage::Format format);

    // Frees a block that must not be used again (the compositor may still be
    // writing into it).
    static void discard(const Block& block);

private:
    MemfdPool() = default;
    void giveBack(const Block& block);
    static void makePages(const Block& block);
    static void release(void* info);

    std::optional<Block> m_spare;
    quint64 m_made = 0;
};

} // namespace platform
