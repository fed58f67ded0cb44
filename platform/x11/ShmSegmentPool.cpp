#include "ShmSegmentPool.h"

#include "Texts.h"
#include "core/PlatformError.h"
#include "core/Texts.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    // memory; try one small segment to find out.
    std::shared_ptr<ShmSegmentPool> pool(new ShmSegmentPool(connection));
    try {
        pool->destroy(pool->take(4096));
    } catch (const PlatformError&) {
        return nullptr;
    }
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

ShmSegmentPool::Segment ShmSegmentPool::take(size_t size)
{
    if (m_spare && m_spare->size >= size && m_spare->size / 2 < size) {
        Segment segment = *m_spare;
        m_spare.reset();
        return segment;
    }
    if (!m_connection)
        throw PlatformError(texts::displayConnectionClosed());

    Segment segment;
    segment.size = size;
    segment.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.id < 0)
        throw PlatformError(texts::outOfSystemResources(QStringLiteral("shmget: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    void* address = shmat(segment.id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        const int error = errno;
        shmctl(segment.id, IPC_RMID, nullptr);
        throw PlatformError(texts::outOfSystemResources(QStringLiteral("shmat: %1").arg(QString::fromLocal8Bit(std::strerror(error)))));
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
        throw PlatformError(texts::cannotShareMemory(QCoreApplication::applicationName()));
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
