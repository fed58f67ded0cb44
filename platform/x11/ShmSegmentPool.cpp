#include "ShmSegmentPool.h"

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

struct Lease {
    std::weak_ptr<ShmSegmentPool> pool;
    ShmSegmentPool::Segment segment;
};

} // namespace

std::shared_ptr<ShmSegmentPool> ShmSegmentPool::create(xcb_connection_t* connection)
{
    // Asking a server that lacks the extension would close the connection.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return nullptr;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    if (!version)
        return nullptr;
    std::free(version);

    // A display on another machine answers the version but cannot attach our
    // memory; try one small segment to find out. Should the system have no
    // shared memory to give just now, that tells nothing about the display:
    // each grab tries again.
    std::shared_ptr<ShmSegmentPool> pool(new ShmSegmentPool(connection));
    Refused why = Refused::BySystem;
    if (std::optional<Segment> probe = pool->newSegment(4096, &why))
        pool->destroy(*probe);
    else if (why == Refused::ByServer)
        return nullptr;
    return pool;
}

ShmSegmentPool::ShmSegmentPool(xcb_connection_t* connection)
    : m_connection(connection)
{
}

ShmSegmentPool::~ShmSegmentPool()
{
    disconnect();
}

std::optional<ShmSegmentPool::Segment> ShmSegmentPool::take(size_t size)
{
    if (m_spare && m_spare->size >= size && m_spare->size / 2 < size) {
        Segment segment = *m_spare;
        m_spare.reset();
        return segment;
    }
    Refused why = Refused::BySystem;
    return newSegment(size, &why);
}

std::optional<ShmSegmentPool::Segment> ShmSegmentPool::newSegment(size_t size, Refused* why)
{
    *why = Refused::BySystem;
    if (!m_connection)
        return std::nullopt;

    Segment segment;
    segment.size = size;
    segment.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.id < 0)
        return std::nullopt;
    void* address = shmat(segment.id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment.id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    segment.data = static_cast<uchar*>(address);
    // Map every page now, in one call, rather than one page fault at a time
    // when the pixels are first read: on a virtual machine a fault can cost
    // 10 µs, 20 ms for a 1920 × 1080 screen. Only an optimisation: a kernel
    // without it (before Linux 5.14) just says no.
    madvise(address, size, MADV_POPULATE_WRITE);
    segment.xid = xcb_generate_id(m_connection);
    xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment.xid, uint32_t(segment.id), 0));
    // Marked for removal at once: the memory goes when both sides have detached,
    // even if the process dies.
    shmctl(segment.id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(segment.data);
        *why = Refused::ByServer;
        return std::nullopt;
    }
    return segment;
}

QImage ShmSegmentPool::wrap(const Segment& segment, int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    auto* lease = new Lease{weak_from_this(), segment};
    return QImage(segment.data, width, height, bytesPerLine, format, &ShmSegmentPool::release, lease);
}

void ShmSegmentPool::release(void* info)
{
    std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    if (auto pool = lease->pool.lock())
        pool->giveBack(lease->segment);
    else
        shmdt(lease->segment.data);
}

void ShmSegmentPool::giveBack(const Segment& segment)
{
    if (!m_connection) {
        destroy(segment);
        return;
    }
    if (m_spare) {
        // Keep the larger of the two: screens rarely shrink.
        if (m_spare->size >= segment.size) {
            destroy(segment);
            return;
        }
        destroy(*m_spare);
    }
    m_spare = segment;
}

void ShmSegmentPool::destroy(const Segment& segment)
{
    if (m_connection) {
        xcb_shm_detach(m_connection, segment.xid);
        xcb_flush(m_connection);
    }
    shmdt(segment.data);
}

void ShmSegmentPool::disconnect()
{
    if (m_spare) {
        destroy(*m_spare);
        m_spare.reset();
    }
    m_connection = nullptr;
}

} // namespace platform
