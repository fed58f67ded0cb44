#pragma once

#include "WaylandDisplay.h"

#include <QStringList>
#include <chrono>
#include <memory>

struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;

namespace platform {

// Follows the clipboard selection of the desktop's first seat from a
// connection of the program's own, through the wlroots data control (sway,
// Hyprland, river, labwc, Wayfire; wl-paste reads the clipboard the same way).
//
// Qt sets the program's clipboard on its own connection, and a compositor that
// refuses the selection (asked for without an input event of the program's
// behind it, or after a newer one) tells the program nothing: Qt goes on
// reporting that it owns the clipboard. Seen from here, a selection the
// compositor accepted arrives as a new selection; a refused one never does.
class SelectionWatch {
public:
    // Null unless the compositor offers data control (ask it with Qt on Wayland).
    static std::unique_ptr<SelectionWatch> start();

    ~SelectionWatch();
    SelectionWatch(const SelectionWatch&) = delete;
    SelectionWatch& operator=(const SelectionWatch&) = delete;

    // Waits until a selection set since start() offers every one of `types`,
    // at most `limit`; false when none came. Meanwhile the program's event
    // loop runs without user input, so that Qt sends what it has queued.
    bool waitForSelectionOffering(const QStringList& types, std::chrono::milliseconds limit);

    // Whether the selection as it was at start() offers every one of `types`.
    bool selectionOffers(const QStringList& types) const;

    // The device's events.
    void onOffer(zwlr_data_control_offer_v1* offer);
    void onOfferType(zwlr_data_control_offer_v1* offer, const char* type);
    void onSelection(zwlr_data_control_offer_v1* offer);

private:
    SelectionWatch() = default;
    bool readEvents();

    WaylandDisplay m_display;
    zwlr_data_control_device_v1* m_device = nullptr;
    zwlr_data_control_offer_v1* m_pending = nullptr;  // introduced, not yet the selection
    QStringList m_pendingTypes;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    QStringList m_selectionTypes;
    int m_selectionsSeen = 0; // the first is the selection as it was at start
};

} // namespace platform
