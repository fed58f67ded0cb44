/*
 * Gets a single picture out of a PipeWire video stream, turning a protocol of callbacks into one
 * blocking call. The constructor connects and offers formats; read() then runs a Qt event loop in
 * which a socket notifier drives the PipeWire loop. From there paramChanged() settles the format
 * and asks for buffers, and process() hands a buffer to take(), which copies its pixels. The
 * outcome is either m_frame or m_failure, whichever is set first, and it ends the wait. Callbacks
 * record errors instead of throwing through the C library, and read() throws them afterwards.
 */
#include "PipeWireFrame.h"

#include "Texts.h"
#include "core/PlatformError.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

// The layouts asked for: the display's own (B, G, R, X in memory) first, then
// the others a compositor may prefer, turned into it by the copy.
const std::uint32_t offeredFormats[] = {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx,
                                        SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB,
                                        SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR};

void initPipeWire()
{
    // Once per process; the library's registry of plugins goes at exit,
    // when no stream is left.
    static const bool done = [] {
        pw_init(nullptr, nullptr);
        std::atexit(pw_deinit);
        return true;
    }();
    (void)done;
}

// A video format without modifiers: the compositor then hands the frames in
// memory that can be read directly rather than as GPU buffers.
const spa_pod* formatParam(spa_pod_builder* builder)
{
    // Bounds to negotiate within, each as default, least and greatest. A rate of 0/1 stands for a
    // variable rate, as from a source that sends a frame only when something changes.
    spa_rectangle defaultSize{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    spa_fraction defaultRate{0, 1}, minRate{0, 1}, maxRate{360, 1};
    spa_pod_frame frame;
    spa_pod_builder_push_object(builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    spa_pod_builder_prop(builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_frame choice;
    // An Enum choice holds its default first and then the alternatives, so the first format is
    // written twice.
    spa_pod_builder_push_choice(builder, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(builder, offeredFormats[0]); // the default
    for (const std::uint32_t format : offeredFormats)
        spa_pod_builder_id(builder, format);
    spa_pod_builder_pop(builder, &choice);
    spa_pod_builder_add(builder, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
                        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate), 0);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(builder, &frame));
}

// Buffers in shared memory, one plane.
const spa_pod* buffersParam(spa_pod_builder* builder)
{
    // The data types are a bit mask, so either kind of memory will do. DMA-BUF is left out, and
    // take() fails if one comes all the same.
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
        SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
}

// One stream on its own connection and loop, alive for one frame. The loop's
// descriptor is watched by a QSocketNotifier, so its callbacks run on this
// thread inside the caller's local event loop and nothing is shared with
// another thread.
class FrameReader {
public:
    // Owns `remote` from the start: it is closed here on the early failures, until
    // pw_context_connect_fd takes it. Only a missing loop throws, when there is nothing else to
    // free. Later failures are recorded with fail() and the constructor returns normally, so that
    // the destructor runs and frees what was made; read() then reports them.
    FrameReader(int remote, std::uint32_t node)
    {
        initPipeWire();
        m_loop = pw_loop_new(nullptr);
        if (!m_loop) {
            ::close(remote);
            throw PlatformError(texts::screenCastFailed() + QStringLiteral("(PipeWire: cannot make a loop)"));
        }
        // Makes this thread the loop's own, which iterating it requires; the destructor leaves it
        // again.
        pw_loop_enter(m_loop);
        m_context = pw_context_new(m_loop, nullptr, 0);
        if (!m_context) {
            ::close(remote);
            fail(QStringLiteral("cannot make a context: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        m_core = pw_context_connect_fd(m_context, remote, nullptr, 0); // takes `remote`, also on failure
        if (!m_core) {
            fail(QStringLiteral("cannot connect to the portal's remote: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        // Static because the listener keeps a pointer to the table rather than a copy. `this`,
        // given with it, comes back to the callbacks as `self`.
        static const pw_core_events coreEvents = [] {
            pw_core_events events{};
            events.version = PW_VERSION_CORE_EVENTS;
            events.error = [](void* self, std::uint32_t id, int, int res, const char* message) {
                // Only an error on the core object concerns the connection as a whole; the stream
                // reports its own through state_changed.
                if (id == PW_ID_CORE)
                    static_cast<FrameReader*>(self)->fail(
                        QStringLiteral("connection: %1 (%2)").arg(QString::fromUtf8(message), QString::fromLocal8Bit(spa_strerror(res))));
            };
            return events;
        }();
        pw_core_add_listener(m_core, &m_coreListener, &coreEvents, this);

        // The stream takes over the properties, so they are not freed here.
        m_stream = pw_stream_new(m_core, "screen frame",
                                 pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                   PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!m_stream) {
            fail(QStringLiteral("cannot make a stream: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        static const pw_stream_events streamEvents = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char* error) {
                static_cast<FrameReader*>(self)->stateChanged(state, error);
            };
            events.param_changed = [](void* self, std::uint32_t id, const spa_pod* param) {
                static_cast<FrameReader*>(self)->paramChanged(id, param);
            };
            events.process = [](void* self) { static_cast<FrameReader*>(self)->process(); };
            return events;
        }();
        pw_stream_add_listener(m_stream, &m_streamListener, &streamEvents, this);

        // The parameters are built inside this stack buffer and point into it; it has to last only
        // until pw_stream_connect() returns.
        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        const spa_pod* params[] = {formatParam(&builder)};
        // MAP_BUFFERS makes the library map memfd buffers into this process. Without it their data
        // pointer would be null and take() would pass over each such frame until the time ran out.
        const int connected = pw_stream_connect(m_stream, PW_DIRECTION_INPUT, node,
                                                static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                                params, 1);
        if (connected < 0)
            fail(QStringLiteral("cannot connect to node %1: %2").arg(node).arg(QString::fromLocal8Bit(spa_strerror(connected))));
    }

    // Takes things down in the reverse order of their making: the stream lives on the core, the
    // core on the context, and all of them on the loop. The null checks serve a constructor that
    // stopped half way; the loop itself always exists here.
    ~FrameReader()
    {
        if (m_stream)
            pw_stream_destroy(m_stream);
        if (m_core)
            pw_core_disconnect(m_core);
        if (m_context)
            pw_context_destroy(m_context);
        pw_loop_leave(m_loop);
        pw_loop_destroy(m_loop);
    }

    // The library holds `this` and links the listener hooks into its own lists, so the object must
    // stay where it was made.
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Waits for the outcome, then returns the frame or throws the failure, including one recorded
    // by the constructor.
    QImage read(std::chrono::milliseconds limit)
    {
        QEventLoop wait;
        m_wait = &wait;
        QSocketNotifier notifier(pw_loop_get_fd(m_loop), QSocketNotifier::Read);
        // A timeout of 0 handles what is ready and returns, so the Qt loop is never blocked and
        // the timer can still fire.
        QObject::connect(&notifier, &QSocketNotifier::activated, &wait, [this] { pw_loop_iterate(m_loop, 0); });
        QTimer timer;
        timer.setSingleShot(true);
        // With a limit of 2500 ms the detail reads "no frame within 2.5 s", and adds ", no format
        // agreed" when the negotiation never got as far as paramChanged() accepting one.
        QObject::connect(&timer, &QTimer::timeout, &wait, [&] {
            fail(QStringLiteral("no frame within %1 s%2").arg(limit.count() / 1000.0).arg(m_negotiated ? QString() : QStringLiteral(", no format agreed")),
                 texts::screenCastNoFrame());
        });
        pw_loop_iterate(m_loop, 0); // what connecting queued
        // The outcome may be there already. A quit() called before exec() has no effect, so
        // waiting now would last until the timer fired, or longer.
        if (m_failure.isEmpty() && m_frame.isNull()) {
            timer.start(limit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        // `wait` ends with this function, but destroying the stream can still run callbacks, which
        // must not find a pointer to it.
        m_wait = nullptr;
        if (!m_failure.isEmpty())
            throw PlatformError(m_failure);
        return m_frame;
    }

private:
    // The first outcome stands: a later error neither replaces the failure that caused it nor
    // spoils a frame already copied. Without a running read() the failure is only kept.
    void fail(const QString& detail, const QString& text = texts::screenCastFailed())
    {
        if (!m_failure.isEmpty() || !m_frame.isNull())
            return;
        m_failure = text + QStringLiteral("(PipeWire: %1)").arg(detail);
        if (m_wait)
            m_wait->quit();
    }

    // An unconnected stream counts as ended only once a format was agreed; before that it is left
    // to the time limit.
    void stateChanged(pw_stream_state state, const char* error)
    {
        if (state == PW_STREAM_STATE_ERROR)
            fail(QStringLiteral("stream: %1").arg(QString::fromUtf8(error ? error : "error")));
        else if (state == PW_STREAM_STATE_UNCONNECTED && m_negotiated)
            fail(QStringLiteral("the stream ended before its first frame"));
    }

    void paramChanged(std::uint32_t id, const spa_pod* param)
    {
        // Other parameters are announced here too, and a null one means the format was cleared.
        if (id != SPA_PARAM_Format || !param)
            return;
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
            || mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &m_format) < 0) {
            fail(QStringLiteral("the compositor chose a format that is not raw video"));
            return;
        }
        // m_format now holds the size and layout that take() relies on. The buffers can be asked
        // for only at this point, in answer to the agreed format.
        m_negotiated = true;
        std::uint8_t storage[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        const spa_pod* params[] = {buffersParam(&builder)};
        pw_stream_update_params(m_stream, params, 1);
    }

    // Each buffer taken from the queue goes back to it, also when its pixels are of no use, or the
    // stream would run out of buffers. take() copies before that, since the producer may write
    // into the memory again once it is returned.
    void process()
    {
        pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
        if (!buffer)
            return;
        if (m_frame.isNull() && m_failure.isEmpty())
            take(*buffer->buffer);
        pw_stream_queue_buffer(m_stream, buffer);
        if ((!m_frame.isNull() || !m_failure.isEmpty()) && m_wait)
            m_wait->quit();
    }

    // Copies the buffer's pixels when it holds a whole frame; a buffer with
    // no pixels (only the pointer's place, or marked corrupt) is passed over.
    void take(const spa_buffer& buffer)
    {
        if (buffer.n_datas < 1)
            return;
        const spa_data& data = buffer.datas[0];
        if (data.type == SPA_DATA_DmaBuf) {
            fail(QStringLiteral("the compositor sent a GPU buffer (DMA-BUF), not the shared memory asked for"));
            return;
        }
        const spa_chunk* chunk = data.chunk;
        if (!data.data || !chunk || chunk->size == 0 || (chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
            return;
        const int width = int(m_format.size.width), height = int(m_format.size.height);
        // A stride of zero or less is read as rows packed without gaps: a width of 1920 gives 7680
        // bytes.
        const std::size_t stride = chunk->stride > 0 ? std::size_t(chunk->stride) : std::size_t(width) * 4;
        // The last row needs only its pixels, not a full stride. At 1920 x 1080 with a stride of
        // 8192 and offset 0 that is 8192 * 1079 + 7680 = 8846848 bytes.
        const std::size_t needed = std::size_t(chunk->offset) + stride * std::size_t(height - 1) + std::size_t(width) * 4;
        // A height of 0 makes the sum above wrap round, but it is refused here whatever the sum
        // came to.
        if (width <= 0 || height <= 0 || stride < std::size_t(width) * 4 || needed > data.maxsize) {
            fail(QStringLiteral("a frame of %1 x %2 with stride %3 does not fit its buffer of %4 bytes")
                     .arg(width).arg(height).arg(stride).arg(data.maxsize));
            return;
        }
        QImage frame(width, height, QImage::Format_RGB32);
        if (frame.isNull()) {
            fail(QStringLiteral("no memory for a frame of %1 x %2").arg(width).arg(height));
            return;
        }
        const auto* pixels = static_cast<const unsigned char*>(data.data) + chunk->offset;
        for (int y = 0; y < height; ++y) {
            // An unknown format shows at the first row, before m_frame is set.
            if (!pipeWireRowToRgb32(m_format.format, pixels + stride * std::size_t(y), width,
                                    reinterpret_cast<std::uint32_t*>(frame.scanLine(y)))) {
                fail(QStringLiteral("unknown pixel format %1").arg(m_format.format));
                return;
            }
        }
        // Set only after the last row, so a frame that is not null is a whole one.
        m_frame = std::move(frame);
    }

    pw_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_coreListener{};
    spa_hook m_streamListener{};
    // Meaningful only once m_negotiated is true.
    spa_video_info_raw m_format{};
    bool m_negotiated = false;
    QImage m_frame;
    QString m_failure;
    // Points to the event loop of a running read(), otherwise null.
    QEventLoop* m_wait = nullptr;
};

} // namespace

// Reads single bytes, so `source` needs no alignment, and writes whole words. Each pixel takes
// four bytes on both sides.
bool pipeWireRowToRgb32(std::uint32_t format, const unsigned char* source, int width, std::uint32_t* target)
{
    // Byte positions of red, green and blue in a pixel's four bytes.
    int r, g, b;
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        b = 0, g = 1, r = 2;
        break;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        r = 0, g = 1, b = 2;
        break;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB:
        r = 1, g = 2, b = 3;
        break;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR:
        b = 1, g = 2, r = 3;
        break;
    default:
        return false;
    }
    // The fourth byte is ignored and the result made opaque: the BGRx bytes 10 20 30 00 (hex)
    // become 0xff302010.
    for (int x = 0; x < width; ++x, source += 4)
        target[x] = 0xff000000u | std::uint32_t(source[r]) << 16 | std::uint32_t(source[g]) << 8 | source[b];
    return true;
}

// The reader's destructor closes the connection whether read() returns or throws; the image has
// its own pixels and outlives it.
QImage readPipeWireFrame(int remote, std::uint32_t node, std::chrono::milliseconds limit)
{
    FrameReader reader(remote, node);
    return reader.read(limit);
}

} // namespace platform
