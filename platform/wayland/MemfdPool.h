#pragma once

#include <QImage>
#include <memory>
#include <optional>

namespace platform {

// Anonymous shared memory (memfd) that the compositor writes screen frames
// into. A grab's bitmap is that memory itself (no copy); when the bitmap is
// released the memory is kept as the one spare, so that the next grab finds
// its pages already mapped instead of paying for fresh zeroed ones.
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

    // A block of at least `size` bytes. Throws PlatformError.
    Block take(size_t size);

    // An image over the block's memory; releasing the last copy of it gives
    // the block back to the pool (or frees it once the pool is gone).
    QImage wrap(const Block& block, int width, int height, qsizetype bytesPerLine, QImage::Format format);

    // Frees a block that must not be used again (the compositor may still be
    // writing into it).
    static void discard(const Block& block);

private:
    MemfdPool() = default;
    void giveBack(const Block& block);
    static void release(void* info);

    std::optional<Block> m_spare;
    quint64 m_made = 0;
};

} // namespace platform
