// kde_input: drives KWin's pointer and keyboard through its fake-input
// protocol (org_kde_kwin_fake_input), for tests under a headless KWin, which
// has no input devices of its own.
//
//   kde_input move X Y
//   kde_input click X Y [BUTTON]
//   kde_input drag X1 Y1 X2 Y2 [BUTTON]
//   kde_input key NAME          (return, escape, or an evdev key code)
//
// Positions are the output's device pixels (the first wl_output's scale turns
// them into KWin's logical ones); BUTTON is 1 (left, the default), 2 (middle)
// or 3 (right). Returns once KWin has handled every request. KWin lets a
// client use the protocol only when a .desktop entry whose Exec is this
// program's absolute path lists org_kde_kwin_fake_input under
// X-KDE-Wayland-Interfaces (tests/support/with-kde.sh writes it); otherwise it
// ignores the requests, and the pointer does not move.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t buttonLeft = 0x110; // BTN_LEFT
constexpr uint32_t keyEscape = 1;      // KEY_ESC
constexpr uint32_t keyEnter = 28;      // KEY_ENTER
constexpr int dragSteps = 8;           // moves along a drag, so that clients see a motion between press and release

struct Globals {
    org_kde_kwin_fake_input* input = nullptr;
    wl_output* output = nullptr;
    int scale = 1;
};

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void outputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, int32_t factor)
{
    static_cast<Globals*>(data)->scale = factor > 0 ? factor : 1;
}
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale, nullptr, nullptr};

void announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        globals->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !globals->output) {
        globals->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(globals->output, &outputListener, globals);
    }
}
void withdraw(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {announce, withdraw};

int usage()
{
    std::fprintf(stderr, "usage: kde_input move X Y | click X Y [BUTTON] | drag X1 Y1 X2 Y2 [BUTTON] | key NAME\n");
    return 2;
}

bool number(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

class Session {
public:
    Session(wl_display* display, const Globals& globals)
        : m_display(display)
        , m_globals(globals)
    {
    }

    // Comes to x,y from one pixel to the left, so that the client under it
    // hears of the pointer (enter) and of a motion over it before a button.
    void arriveAt(double x, double y)
    {
        moveTo(x - 1, y);
        moveTo(x, y);
    }
    void moveTo(double x, double y)
    {
        org_kde_kwin_fake_input_pointer_motion_absolute(m_globals.input, wl_fixed_from_double(x / m_globals.scale),
                                                        wl_fixed_from_double(y / m_globals.scale));
        settle();
    }
    void button(uint32_t code, bool pressed)
    {
        org_kde_kwin_fake_input_button(m_globals.input, code, pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                                                      : WL_POINTER_BUTTON_STATE_RELEASED);
        settle();
    }
    void key(uint32_t code)
    {
        org_kde_kwin_fake_input_keyboard_key(m_globals.input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        settle();
        org_kde_kwin_fake_input_keyboard_key(m_globals.input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        settle();
    }

private:
    // Each event reaches the clients before the next is sent.
    void settle() { wl_display_roundtrip(m_display); }

    wl_display* m_display;
    const Globals& m_globals;
};

uint32_t buttonCode(long button)
{
    // 1 left, 2 middle, 3 right, as X and the RFB pointer number them.
    switch (button) {
    case 2: return buttonLeft + 2; // BTN_MIDDLE
    case 3: return buttonLeft + 1; // BTN_RIGHT
    default: return buttonLeft;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    std::vector<long> values;
    if (command != "key") {
        for (int i = 2; i < argc; ++i) {
            long value = 0;
            if (!number(argv[i], value))
                return usage();
            values.push_back(value);
        }
    }

    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kde_input: cannot reach the compositor (WAYLAND_DISPLAY=%s)\n",
                     std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    wl_display_roundtrip(display); // the output's scale
    if (!globals.input) {
        std::fprintf(stderr, "kde_input: the compositor offers no org_kde_kwin_fake_input of version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(globals.input, "kde_input", "drives the pointer and keyboard in tests");

    Session session(display, globals);
    if (command == "move" && values.size() == 2) {
        session.moveTo(values[0], values[1]);
    } else if (command == "click" && (values.size() == 2 || values.size() == 3)) {
        const uint32_t code = buttonCode(values.size() == 3 ? values[2] : 1);
        session.arriveAt(values[0], values[1]);
        session.button(code, true);
        session.button(code, false);
    } else if (command == "drag" && (values.size() == 4 || values.size() == 5)) {
        const uint32_t code = buttonCode(values.size() == 5 ? values[4] : 1);
        session.arriveAt(values[0], values[1]);
        session.button(code, true);
        for (int step = 1; step <= dragSteps; ++step)
            session.moveTo(values[0] + (values[2] - values[0]) * double(step) / dragSteps,
                           values[1] + (values[3] - values[1]) * double(step) / dragSteps);
        session.button(code, false);
    } else if (command == "key" && argc == 3) {
        const std::string name = argv[2];
        long code = 0;
        if (name == "return")
            code = keyEnter;
        else if (name == "escape")
            code = keyEscape;
        else if (!number(argv[2], code))
            return usage();
        session.key(uint32_t(code));
    } else {
        return usage();
    }
    const int failed = wl_display_get_error(display);
    wl_display_disconnect(display);
    if (failed) {
        std::fprintf(stderr, "kde_input: the compositor closed the connection (error %d)\n", failed);
        return 1;
    }
    return 0;
}
