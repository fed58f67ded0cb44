#include "DataControlKeeper.h"

#include "WaylandDisplay.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <csignal>
#include <unistd.h>
#include <wayland-client.h>

namespace platform {

namespace {

// The types the keeper offers, and the image format each is written in.
const struct {
    const char* type;
    const char* format;
} offered[] = {
    {"image/png", "PNG"},
    {"image/bmp", "BMP"},
    {"image/jpeg", "JPG"},
};

// What a Qt program's clipboard offers beside the image types: the program's
// own selection carries it, another program's (wl-copy, a browser) does not.
const char qtImageType[] = "application/x-qt-image";

class Keeper {
public:
    explicit Keeper(const QImage& picture)
        : m_picture(picture)
    {
    }

    int run();

    // The device's and the source's events.
    void onOffer(zwlr_data_control_offer_v1* offer)
    {
        m_offerTypes[offer] = {};
        zwlr_data_control_offer_v1_add_listener(offer, &offerListener, this);
    }
    void onOfferType(zwlr_data_control_offer_v1* offer, const char* type)
    {
        m_offerTypes[offer].append(QString::fromUtf8(type));
    }
    void onSelection(zwlr_data_control_offer_v1* offer)
    {
        m_selectionSeen = true;
        m_selectionTypes = m_offerTypes.value(offer);
        for (auto it = m_offerTypes.begin(); it != m_offerTypes.end(); ++it)
            zwlr_data_control_offer_v1_destroy(it.key());
        m_offerTypes.clear();
    }
    void onSend(const char* type, int fd);
    void onCancelled() { m_cancelled = true; }

private:
    static const zwlr_data_control_offer_v1_listener offerListener;

    QImage m_picture;
    QHash<QString, QByteArray> m_encoded; // by type, made when first asked for
    QHash<zwlr_data_control_offer_v1*, QStringList> m_offerTypes;
    QStringList m_selectionTypes;
    bool m_selectionSeen = false;
    bool m_cancelled = false;
};

Keeper* keeperOf(void* data)
{
    return static_cast<Keeper*>(data);
}

const zwlr_data_control_offer_v1_listener Keeper::offerListener = {
    // offer
    [](void* data, zwlr_data_control_offer_v1* offer, const char* type) { keeperOf(data)->onOfferType(offer, type); },
};

const zwlr_data_control_device_v1_listener deviceListener = {
    // data_offer
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) { keeperOf(data)->onOffer(offer); },
    // selection
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) { keeperOf(data)->onSelection(offer); },
    // finished: the seat is gone; nobody can paste any more
    [](void* data, zwlr_data_control_device_v1*) { keeperOf(data)->onCancelled(); },
};

const zwlr_data_control_source_v1_listener sourceListener = {
    // send
    [](void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) { keeperOf(data)->onSend(type, fd); },
    // cancelled: another program has the clipboard now
    [](void* data, zwlr_data_control_source_v1*) { keeperOf(data)->onCancelled(); },
};

void Keeper::onSend(const char* type, int fd)
{
    const QString name = QString::fromUtf8(type);
    if (!m_encoded.contains(name)) {
        QByteArray bytes;
        for (const auto& kind : offered) {
            if (name == QLatin1String(kind.type)) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                m_picture.save(&buffer, kind.format);
            }
        }
        m_encoded.insert(name, bytes);
    }
    // Written in full before the next request; a reader that goes early ends
    // only this answer.
    const QByteArray& bytes = m_encoded[name];
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            break;
        done += written;
    }
    close(fd);
}

int Keeper::run()
{
    std::unique_ptr<WaylandDisplay> display;
    try {
        display = std::make_unique<WaylandDisplay>();
    } catch (const PlatformError&) {
        return 1; // the compositor is gone: nobody could paste
    }
    zwlr_data_control_manager_v1* manager = display->dataControl();
    if (!manager || !display->seat())
        return 1;
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(manager, display->seat());
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, this);
    display->roundtrip(); // the selection as it is now
    if (m_selectionSeen && !m_selectionTypes.isEmpty() && !m_selectionTypes.contains(QLatin1String(qtImageType))) {
        // Another program's by now: the user has copied something else.
        zwlr_data_control_device_v1_destroy(device);
        return 0;
    }

    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
    for (const auto& kind : offered)
        zwlr_data_control_source_v1_offer(source, kind.type);
    zwlr_data_control_device_v1_set_selection(device, source);
    while (!m_cancelled && wl_display_dispatch(display->display()) >= 0) {
    }
    zwlr_data_control_source_v1_destroy(source);
    zwlr_data_control_device_v1_destroy(device);
    return 0;
}

} // namespace

int serveClipboardOnWayland(const QImage& picture)
{
    // A paster that closes its end early must not end the keeper.
    std::signal(SIGPIPE, SIG_IGN);
    Keeper keeper(picture);
    return keeper.run();
}

} // namespace platform
