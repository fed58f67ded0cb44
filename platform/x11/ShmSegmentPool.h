#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace platform {

// Shared-memory segments that the X server writes screen pixels into.
// A grab's bitmap is the segment itself (no copy); when that bitmap is released
// its segment is kept as the one spare, so that the next grab of the same size
// finds its pages already mapped instead of paying for fresh zeroed ones.
class ShmSegmentPool : public std::enable_shared_from_this<ShmSegmentPool> {
public:
    struct Segment {
        uint32_t xid = 0;
        int id = -1;
        uchar* data = nullptr;
        size_t size = 0;
    };

    // Null when the display cannot share memory with this process (no MIT-SHM,
    // or a display on another machine, which cannot attach our memory).
    static std::shared_ptr<ShmSegmentPool> create(xcb_connection_t* connection);
    ~ShmSegmentPool();

    // A segment of at least `size` bytes, attached to the server; none when
    // the system gives no more shared memory (too many segments in use, a
    // lowered kernel.shmmax) or the server does not attach it. Each call
    // tries again: memory others give back can be had the next time.
    std::optional<Segment> take(size_t size);

    // An image over the segment's memory; releasing the last copy of it gives
    // the segment back to the pool (or frees it once the pool is gone).
    QImage wrap(const Segment& segment, int width, int height, qsizetype bytesPerLine, QImage::Format format);

    // Gives up the spare and stops talking to the server (the connection closes).
    void disconnect();

private:
    // Why a new segment could not be had.
    enum class Refused { BySystem, ByServer };

    explicit ShmSegmentPool(xcb_connection_t* connection);
    std::optional<Segment> newSegment(size_t size, Refused* why);
    void giveBack(const Segment& segment);
    void destroy(const Segment& segment);
    static void release(void* info);

    xcb_connection_t* m_connection;
    std::optional<Segment> m_spare;
};

} // namespace platform
