/*
 * Collects the registry's interface names over a temporary connection, closed before the list is
 * returned.
 */
#include "CompositorGlobals.h"

#include <wayland-client.h>

namespace platform {

QStringList compositorGlobals()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return {};
    QStringList globals;
    static const wl_registry_listener listener = {
        // global
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            static_cast<QStringList*>(data)->append(QString::fromUtf8(interface));
        },
        // global_remove
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    // The listener fills `globals` during this roundtrip. A failure may leave part of the list, so
    // it is emptied.
    if (wl_display_roundtrip(display) < 0)
        globals.clear();
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return globals;
}

} // namespace platform
