#include "MemfdPool.h"

#include "core/PlatformError.h"
#include "core/Texts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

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
        fillSpare();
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
    makePages(block);
    return block;
}

void MemfdPool::fillSpare()
{
    if (m_spare)
        makePages(*m_spare);
}

void MemfdPool::makePages(const Block& block)
{
    // Every page made and mapped now, in one call, rather than one fault at a
    // time when the compositor writes (see ShmSegmentPool). Only an
    // optimisation: pages already there cost a look each.
    madvise(block.data, block.size, MADV_POPULATE_WRITE);
}

size_t MemfdPool::spareResidentBytes() const
{
    if (!m_spare)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident((m_spare->size + size_t(page) - 1) / size_t(page));
    if (mincore(m_spare->data, m_spare->size, resident.data()) != 0)
        return m_spare->size; // unknown: counted as all there
    size_t pages = 0;
    for (const unsigned char flags : resident)
        pages += flags & 1;
    return pages * size_t(page);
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
    // The pages go; the file keeps its size, so that the compositor's
    // mapping of it stays valid.
    fallocate(block.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(block.size));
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
