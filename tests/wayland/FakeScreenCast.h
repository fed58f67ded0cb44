/*
 * Plays the portal's side of a screen cast and supplies the video that goes with it.
 * PictureCastSource publishes a picture as a PipeWire node, whose id and size must be set in
 * FakeScreenCast before a client calls Start. The client goes through CreateSession, SelectSources
 * and Start, each answered by a reply naming a request and then by a Response signal;
 * OpenPipeWireRemote then gives it a socket on which to reach the node. The sessions and their
 * chosen tokens are kept by session path, while the valid tokens outlast a session, so that a
 * later one can be restored.
 */
#pragma once

// A stand-in for the desktop portal's screen cast on the session bus (on a
// connection of its own, as FakePortal.h does for the screenshot), over the
// real PipeWire of the session (with-sway.sh --pipewire): each started
// session offers the node of a video source of the test's that shows a
// known picture. It keeps restore tokens as
// xdg-desktop-portal 1.16 does: each Start gives a new token and retires the
// one it was restored with; a session without a token it knows puts the
// question to the user, which the test answers.

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <QVariantMap>
#include <atomic>
#include <cstring>
#include <memory>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Travels as the D-Bus structure (ii), the form in which a stream's position and size are sent.
struct FakeCastPair {
    int first = 0, second = 0;
};
// Travels as (ua{sv}); Start sends a list of these.
struct FakeCastStream {
    uint node = 0;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(FakeCastPair)
Q_DECLARE_METATYPE(FakeCastStream)

inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeCastPair& pair)
{
    // The structure makes the two numbers one value on the bus; without it they would be two
    // separate ones.
    argument.beginStructure();
    argument << pair.first << pair.second;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeCastPair& pair)
{
    argument.beginStructure();
    argument >> pair.first >> pair.second;
    argument.endStructure();
    return argument;
}
inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeCastStream& stream)
{
    argument.beginStructure();
    argument << stream.node << stream.properties;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeCastStream& stream)
{
    argument.beginStructure();
    // Must read the fields in the order in which the operator above writes them.
    argument >> stream.node >> stream.properties;
    argument.endStructure();
    return argument;
}

// A PipeWire video source that shows `picture` (in BGRx, as a screen cast
// sends it), on a loop thread of its own, until it goes; it drives itself at
// 30 frames a second once something is linked to it.
class PictureCastSource {
public:
    // RGB32 lies in memory as the bytes B, G, R, X on a little-endian machine, which is BGRx, so
    // the rows can be copied unchanged.
    explicit PictureCastSource(const QImage& picture)
        : m_picture(picture.convertToFormat(QImage::Format_RGB32))
    {
        pw_init(nullptr, nullptr);
        m_loop = pw_thread_loop_new("test-screen", nullptr);
        pw_thread_loop_lock(m_loop);
        // One table serves all sources and is static because the stream keeps a pointer to it. The
        // lambdas capture nothing; each finds its source through `self`.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char*) {
                auto* source = static_cast<PictureCastSource*>(self);
                // The node has its id by the time the stream is paused. Storing it ends the wait
                // in the constructor.
                if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)
                    source->m_node = pw_stream_get_node_id(source->m_stream);
                // 33 ms in nanoseconds, about 30 ticks a second. While streaming it is both the
                // first delay and the period; in other states no period is given, so the timer
                // ticks once at most.
                timespec interval{0, 33 * 1000 * 1000};
                pw_loop_update_timer(pw_thread_loop_get_loop(source->m_loop), source->m_timer, &interval,
                                     state == PW_STREAM_STATE_STREAMING ? &interval : nullptr, false);
            };
            e.param_changed = [](void* self, uint32_t id, const spa_pod* param) {
                auto* source = static_cast<PictureCastSource*>(self);
                // Other parameters do not matter here, and a null one means that the format was
                // cleared.
                if (id != SPA_PARAM_Format || !param)
                    return;
                uint8_t storage[256];
                spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
                // Four bytes a pixel without padding: a picture 640 wide and 480 high has a stride
                // of 2560 and a buffer of 1228800 bytes. fill() counts on the same layout.
                const int stride = source->m_picture.width() * 4;
                const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
                    &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8),
                    SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * source->m_picture.height()),
                    SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
                pw_stream_update_params(source->m_stream, &buffers, 1);
            };
            e.process = [](void* self) { static_cast<PictureCastSource*>(self)->fill(); };
            return e;
        }();
        m_stream = pw_stream_new_simple(pw_thread_loop_get_loop(m_loop), "test-screen",
                                        pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr), &events, this);
        // state_changed sets this timer, so it must exist before the stream is connected. Each
        // tick starts a cycle of the graph, which leads to process and so to fill().
        m_timer = pw_loop_add_timer(pw_thread_loop_get_loop(m_loop), [](void* self, uint64_t) {
            auto* source = static_cast<PictureCastSource*>(self);
            pw_stream_trigger_process(source->m_stream);
        }, this);
        uint8_t storage[512];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        spa_rectangle size{uint32_t(m_picture.width()), uint32_t(m_picture.height())};
        spa_fraction rate{30, 1};
        // One fixed format with no ranges: a client must take BGRx at exactly the picture's size
        // or the link is not made.
        const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx),
            SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
        // DRIVER lets the timer's trigger start the cycles; MAP_BUFFERS gives fill() a pointer to
        // the memory behind each buffer.
        pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_start(m_loop);
        // The id comes from the loop's thread, hence the atomic. On a timeout `node` stays 0,
        // which the test has to check.
        if (!QTest::qWaitFor([&] { return m_node.load() != SPA_ID_INVALID; }, 10000))
            return;
        node = m_node;
    }
    ~PictureCastSource()
    {
        // The thread stops first, so that no callback runs during the rest. The stream goes before
        // the timer because a last change of state may still set it, and the loop goes last
        // because both depend on it.
        pw_thread_loop_stop(m_loop);
        pw_stream_destroy(m_stream);
        pw_loop_destroy_source(pw_thread_loop_get_loop(m_loop), m_timer);
        pw_thread_loop_destroy(m_loop);
    }
    // The stream and the timer hold this object's address, so it must not be copied or moved.
    PictureCastSource(const PictureCastSource&) = delete;
    PictureCastSource& operator=(const PictureCastSource&) = delete;

    uint node = 0; // 0: the source never appeared

private:
    void fill()
    {
        pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
        // No buffer is free while the client holds them all; this frame is then left out.
        if (!buffer)
            return;
        spa_data& data = buffer->buffer->datas[0];
        const int stride = m_picture.width() * 4;
        if (data.data && data.maxsize >= uint32_t(stride * m_picture.height())) {
            for (int y = 0; y < m_picture.height(); ++y)
                std::memcpy(static_cast<char*>(data.data) + y * stride, m_picture.constScanLine(y), stride);
            // The chunk tells the client which bytes of the buffer are valid.
            data.chunk->offset = 0;
            data.chunk->stride = stride;
            data.chunk->size = stride * m_picture.height();
        }
        // A buffer goes back even when nothing was copied into it, else the stream would run out
        // of them.
        pw_stream_queue_buffer(m_stream, buffer);
    }

    QImage m_picture;
    pw_thread_loop* m_loop = nullptr;
    pw_stream* m_stream = nullptr;
    spa_source* m_timer = nullptr;
    std::atomic<uint32_t> m_node{SPA_ID_INVALID};
};

class FakeCastSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    // A closed session stays in the map, so openSessions() tells by this flag which ones the
    // program left open.
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

class FakeScreenCast : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.ScreenCast")
public:
    FakeScreenCast()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-screencast")))
    {
        // Must come before the first Start: QtDBus can send these types inside a variant only once
        // they are registered, the list as well as its element.
        qDBusRegisterMetaType<FakeCastPair>();
        qDBusRegisterMetaType<FakeCastStream>();
        qDBusRegisterMetaType<QList<FakeCastStream>>();
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots);
        // False when the name already has an owner, for example a FakePortal, which takes the same
        // one.
        registered = m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakeScreenCast() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        for (const QString& path : m_sessions.keys())
            m_bus.unregisterObject(path);
        // Drops the connection's name, so that a later fake opens a new connection and does not
        // get this one again.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screencast"));
    }

    bool registered = false;
    // What the sessions share: the node, and the monitor's size it claims.
    uint node = 0;
    QSize size;
    // The user's answer to the next question: choose the monitor, or cancel.
    bool userCancels = false;

    // Counts the questions, cancelled ones included; a Start restored with a valid token adds
    // none.
    int timesAsked = 0;
    QSet<QString> validTokens;       // what a Start may be restored from
    QVariantMap lastSelection;       // the last SelectSources' options
    int openSessions() const
    {
        int open = 0;
        for (const auto& session : m_sessions)
            open += !session->closed;
        return open;
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options)
    {
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                 .arg(senderPart(), options.value(QStringLiteral("session_handle_token")).toString());
        auto session = std::make_shared<FakeCastSession>();
        // The bus holds only a plain pointer; the shared pointer in the map keeps the session
        // alive.
        m_bus.registerObject(path, session.get(), QDBusConnection::ExportAllSlots);
        m_sessions.insert(path, session);
        return answer(options, 0, {{QStringLiteral("session_handle"), path}});
    }
    QDBusObjectPath SelectSources(const QDBusObjectPath& session, const QVariantMap& options)
    {
        lastSelection = options;
        // Start is not given the token, so it is remembered here under the session's path.
        m_restoring.insert(session.path(), options.value(QStringLiteral("restore_token")).toString());
        // Response 0 is success; 2 reports a session that CreateSession never made.
        return answer(options, m_sessions.contains(session.path()) ? 0 : 2, {});
    }
    QDBusObjectPath Start(const QDBusObjectPath& session, const QString&, const QVariantMap& options)
    {
        const QString restoring = m_restoring.value(session.path());
        // For example, a first Start without a known token asks and gives out A. A session
        // restored with A is not asked and gets B. A second try with A asks again, since A was
        // retired.
        if (!validTokens.contains(restoring)) {
            ++timesAsked;
            // Returns before any token changes, so a cancelled question retires nothing and gives
            // out nothing.
            if (userCancels)
                return answer(options, 1, {});
        }
        validTokens.remove(restoring);
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        validTokens.insert(token);
        // The source type 1 is a monitor; the suffix keeps it unsigned, as the portal's interface
        // has it.
        FakeCastStream stream{node, {{QStringLiteral("position"), QVariant::fromValue(FakeCastPair{0, 0})},
                                     {QStringLiteral("size"), QVariant::fromValue(FakeCastPair{size.width(), size.height()})},
                                     {QStringLiteral("source_type"), 1u}}};
        return answer(options, 0,
                      {{QStringLiteral("streams"), QVariant::fromValue(QList<FakeCastStream>{stream})},
                       {QStringLiteral("restore_token"), token}});
    }
    QDBusUnixFileDescriptor OpenPipeWireRemote(const QDBusObjectPath&, const QVariantMap&)
    {
        // A plain connection to the session's PipeWire, as the portal's own is.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/pipewire-0";
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        const int remote = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(remote, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The descriptor holds a duplicate of the socket, so the one opened here is closed
        // separately.
        QDBusUnixFileDescriptor descriptor(remote);
        ::close(remote);
        return descriptor;
    }

private:
    // The sender as the portal writes it in object paths: ":1.42" becomes "1_42". It reads the
    // current message, so it works only during a call from the bus.
    QString senderPart() const
    {
        QString sender = message().service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    // The Request's path, and its Response after the method's reply.
    QDBusObjectPath answer(const QVariantMap& options, uint response, const QVariantMap& results)
    {
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(senderPart(), options.value(QStringLiteral("handle_token")).toString());
        // Addressed to the caller alone. The path comes from the caller's own token, so the caller
        // can listen on it before the reply arrives.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(message().service(), path, QStringLiteral("org.freedesktop.portal.Request"),
                                                                 QStringLiteral("Response"));
        signal << response << results;
        // The replies are sent by hand to fix their order, the method's reply before the signal;
        // QtDBus then ignores the empty path returned below.
        setDelayedReply(true);
        m_bus.send(message().createReply(QVariant::fromValue(QDBusObjectPath(path))));
        m_bus.send(signal);
        return {};
    }

    QDBusConnection m_bus;
    QMap<QString, std::shared_ptr<FakeCastSession>> m_sessions;
    QMap<QString, QString> m_restoring; // session → the token it was selected with
};
