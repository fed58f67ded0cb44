#include "MemfdPool.h"

#include "core/PlatformError.h"
#include "core/Texts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

struct Lease {
    std::weak_ptr<MemfdPool> pool;
    MemfdPool::Block block;
};

PlatformError outOfMemory(const char* call)
{
    return PlatformError(texts::outOfSystemResources(
        QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)))));
}

} // namespace

std::shared_ptr<MemfdPool> MemfdPool::create()
{
    return std::shared_ptr<MemfdPool>(new MemfdPool());
}

MemfdPool::~MemfdPool()
{
    if (m_spare)
        discard(*m_spare);
}

MemfdPool::Block MemfdPool::take(size_t size)
{
    if (m_spare && m_spare->size >= size && m_spare->size / 2 < size) {
        Block block = *m_spare;
        m_spare.reset();
        return block;
    }
    Block block;
    block.size = size;
    block.serial = ++m_made;
    block.fd = memfd_create("screen-grab", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (block.fd < 0)
        throw outOfMemory("memfd_create");
    if (ftruncate(block.fd, off_t(size)) != 0) {
        const PlatformError error = outOfMemory("ftruncate");
        close(block.fd);
        throw error;
    }
    // The size is final: sealed, the compositor can trust it will not shrink
    // under its mapping.
    fcntl(block.fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, block.fd, 0);
    if (address == MAP_FAILED) {
        const PlatformError error = outOfMemory("mmap");
        close(block.fd);
        throw error;
    }
    block.data = static_cast<uchar*>(address);
    // Every page mapped now, in one call, rather than one fault at a time when
    // the compositor first writes (see ShmSegmentPool). Only an optimisation.
    madvise(address, size, MADV_POPULATE_WRITE);
    return block;
}

QImage MemfdPool::wrap(const Block& block, int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    auto* lease = new Lease{weak_from_this(), block};
    return QImage(block.data, width, height, bytesPerLine, format, &MemfdPool::release, lease);
}

void MemfdPool::release(void* info)
{
    std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    if (auto pool = lease->pool.lock())
        pool->giveBack(lease->block);
    else
        discard(lease->block);
}

void MemfdPool::giveBack(const Block& block)
{
    if (m_spare) {
        // Keep the larger of the two: screens rarely shrink.
        if (m_spare->size >= block.size) {
            discard(block);
            return;
        }
        discard(*m_spare);
    }
    m_spare = block;
}

void MemfdPool::discard(const Block& block)
{
    if (block.data)
        munmap(block.data, block.size);
    if (block.fd >= 0)
        close(block.fd);
}

} // namespace platform
