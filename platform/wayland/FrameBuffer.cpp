#include "FrameBuffer.h"

#include <wayland-client.h>

namespace platform {

FrameBuffer::~FrameBuffer()
{
    forget();
}

wl_buffer* FrameBuffer::over(wl_shm* shm, const MemfdPool::Block& block, QSize size, uint32_t stride, uint32_t format)
{
    // The serial, not the address: memory freed and made again may come back
    // at the same address, and an old buffer would have the compositor write
    // into the old memory.
    if (m_buffer && m_serial == block.serial && m_size == size && m_stride == stride && m_format == format)
        return m_buffer;
    forget();
    wl_shm_pool* pool = wl_shm_create_pool(shm, block.fd, int32_t(block.size));
    m_buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), int32_t(stride), format);
    wl_shm_pool_destroy(pool); // the buffer keeps what it needs of the pool
    m_serial = block.serial;
    m_size = size;
    m_stride = stride;
    m_format = format;
    return m_buffer;
}

void FrameBuffer::forget()
{
    if (m_buffer)
        wl_buffer_destroy(m_buffer);
    m_buffer = nullptr;
    m_serial = 0;
}

} // namespace platform
