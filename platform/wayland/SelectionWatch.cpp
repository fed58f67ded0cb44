/*
 * Follows the clipboard on a connection of its own. start() creates the device and makes a
 * roundtrip, which brings in the selection already set; later events are read by readEvents(),
 * driven from waitForSelectionOffering(). An offer passes through three handlers: onOffer() takes
 * it as pending, onOfferType() collects its types, and onSelection() makes it current. The object
 * owns the pending and the current offer and destroys each when it is replaced.
 */
#include "SelectionWatch.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <poll.h>
#include <wayland-client.h>

namespace platform {

namespace {

SelectionWatch* watchOf(void* data)
{
    return static_cast<SelectionWatch*>(data);
}

const zwlr_data_control_offer_v1_listener offerListener = {
    // offer
    [](void* data, zwlr_data_control_offer_v1* offer, const char* type) { watchOf(data)->onOfferType(offer, type); },
};

const zwlr_data_control_device_v1_listener deviceListener = {
    // data_offer
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) { watchOf(data)->onOffer(offer); },
    // selection
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) { watchOf(data)->onSelection(offer); },
    // finished: the seat is gone, and no selection comes any more
    [](void*, zwlr_data_control_device_v1*) {},
};

} // namespace

std::unique_ptr<SelectionWatch> SelectionWatch::start()
{
    std::unique_ptr<SelectionWatch> watch;
    try {
        watch.reset(new SelectionWatch);
        if (!watch->m_display.dataControl() || !watch->m_display.seat())
            return nullptr;
        watch->m_device = zwlr_data_control_manager_v1_get_data_device(watch->m_display.dataControl(), watch->m_display.seat());
        // The listener keeps this bare pointer, which stays good when the unique_ptr is moved,
        // since the object itself does not move.
        zwlr_data_control_device_v1_add_listener(watch->m_device, &deviceListener, watch.get());
        watch->m_display.roundtrip(); // the selection as it is now
    } catch (const PlatformError&) {
        return nullptr; // no connection of our own: nothing to see from
    }
    return watch;
}

// The members are destroyed after this body, so the connection is still open for these requests.
SelectionWatch::~SelectionWatch()
{
    if (m_pending)
        zwlr_data_control_offer_v1_destroy(m_pending);
    if (m_selection)
        zwlr_data_control_offer_v1_destroy(m_selection);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
}

void SelectionWatch::onOffer(zwlr_data_control_offer_v1* offer)
{
    if (m_pending)
        zwlr_data_control_offer_v1_destroy(m_pending);
    m_pending = offer;
    m_pendingTypes.clear();
    // Attached within the handler because the offer's type events follow directly.
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, this);
}

void SelectionWatch::onOfferType(zwlr_data_control_offer_v1* offer, const char* type)
{
    if (offer == m_pending)
        m_pendingTypes.append(QString::fromUtf8(type));
}

void SelectionWatch::onSelection(zwlr_data_control_offer_v1* offer)
{
    if (m_selection && m_selection != offer)
        zwlr_data_control_offer_v1_destroy(m_selection);
    m_selection = offer;
    // A null offer means an emptied clipboard and leaves no types.
    m_selectionTypes = offer && offer == m_pending ? m_pendingTypes : QStringList();
    // Ownership has passed to m_selection; a pointer left in both would be destroyed twice.
    if (offer == m_pending)
        m_pending = nullptr;
    ++m_selectionsSeen;
}

bool SelectionWatch::readEvents()
{
    wl_display* display = m_display.display();
    // Preparing fails while events are still queued, so those are dispatched first.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    }
    wl_display_flush(display);
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    // A timeout of 0 only looks: nothing here waits for the compositor.
    if (poll(&readable, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0)
            return false;
    } else {
        // A prepared read must be either carried out or cancelled, or a later read would wait for
        // it.
        wl_display_cancel_read(display);
    }
    // Reading merely queues the events; the handlers run here.
    return wl_display_dispatch_pending(display) >= 0;
}

bool SelectionWatch::selectionOffers(const QStringList& types) const
{
    return m_selection && std::all_of(types.begin(), types.end(), [&](const QString& type) {
               return m_selectionTypes.contains(type);
           });
}

bool SelectionWatch::waitForSelectionOffering(const QStringList& types, std::chrono::milliseconds limit)
{
    const auto offered = [&] {
        // The count is 1 after start() and 2 once a new selection is accepted. The types are those
        // of the latest selection, so a match that has since been replaced does not count.
        return m_selectionsSeen > 1 && std::all_of(types.begin(), types.end(), [&](const QString& type) {
                   return m_selectionTypes.contains(type);
               });
    };
    // Events that came in before the wait are taken first, and may already settle it.
    if (!readEvents())
        return false;
    if (offered())
        return true;

    QEventLoop waiting;
    QSocketNotifier compositor(wl_display_get_fd(m_display.display()), QSocketNotifier::Read);
    QObject::connect(&compositor, &QSocketNotifier::activated, &waiting, [&] {
        // A broken connection ends the wait early too; the final offered() then decides the
        // result.
        if (!readEvents() || offered())
            waiting.quit();
    });
    // With the loop as context, the timer is dropped if the loop is gone before it fires.
    QTimer::singleShot(limit, &waiting, &QEventLoop::quit);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    return offered();
}

} // namespace platform
