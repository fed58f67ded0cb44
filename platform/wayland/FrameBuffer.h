#pragma once

#include "MemfdPool.h"

#include <QSize>

struct wl_buffer;
struct wl_shm;

namespace platform {

// The compositor's buffer over the memory a screen copy goes into, kept from
// one copy to the next. The pool hands the last grab's memory back for the
// next one; over the same buffer the compositor writes into memory it has
// mapped before. A new buffer each time costs the compositor a fresh mapping
// of the whole screen, a fault for each page it writes: at 1920 x 1080 about
// 30 ms on a virtual machine, twenty times the copy itself.
class FrameBuffer {
public:
    FrameBuffer() = default;
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // A buffer of that layout over `block`: the one made last time when it
    // is over the same block with the same layout, else a new one (and the
    // old one goes).
    wl_buffer* over(wl_shm* shm, const MemfdPool::Block& block, QSize size, uint32_t stride, uint32_t format);

    // Destroys the buffer, for instance once its memory may not be used again.
    // Must happen before the connection it was made on closes.
    void forget();

private:
    wl_buffer* m_buffer = nullptr;
    quint64 m_serial = 0;
    QSize m_size;
    uint32_t m_stride = 0;
    uint32_t m_format = 0;
};

} // namespace platform
