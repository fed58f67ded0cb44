#pragma once

// Where the main window is, as the tray menu shows it. Nothing stores it apart:
// it is what the main window's visibility and the enable flags of N1 and N2 say
// together, and the handlers move it by setting both.
//
//   Shown       the window on the screen with its taskbar entry; N1 off, N2 on
//   In the tray the window and its entry gone, only the icon; N1 on, N2 off
//
// N3 is always on. Where no tray host is there, N2 (and the user's minimise)
// minimises the window in place of hiding it: it stays Shown, on its taskbar
// entry, since nothing could bring a hidden window back.
class TrayState {
public:
    enum State { Shown, InTheTray };

    static constexpr bool n1Enabled(State state) { return state == InTheTray; }
    static constexpr bool n2Enabled(State state) { return state == Shown; }
    static constexpr bool n3Enabled(State) { return true; }
};
