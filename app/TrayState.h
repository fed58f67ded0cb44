#pragma once

// Where the main window is, as the tray menu shows it. Nothing stores it apart:
// it is what the main window's visibility and the enable flags of N1 and N2 say
// together, and the handlers move it by setting both.
//
//   Shown       the window on the screen with its taskbar entry; N1 off, N2 on
//   In the tray the window and its entry gone, only the icon; N1 on, N2 off
//
// N3 is always on. `on` tells which handler an event runs and where it leads.
class TrayState {
public:
    enum State { Shown, InTheTray };

    enum class Event {
        PickN1,          // "显示主窗口" picked in a menu
        PickN2,          // "最小化显示" picked in the tray menu or the picture's menu
        PickN3,          // "登陆Morvalen网" picked
        TrayClick,       // left click on the tray icon
        TrayDoubleClick, // the double-click notice that follows a click's press
        UserMinimise,    // the user minimised the main window through the window manager
        CodeMinimise,    // the program minimised the main window itself (the capture command)
        StartMinimised,  // the program was started with -iconic
    };

    enum class Handler { None, N1Click, N2Click, N3Click };

    struct Step {
        Handler handler;
        State next;
    };

    static constexpr bool n1Enabled(State state) { return state == InTheTray; }
    static constexpr bool n2Enabled(State state) { return state == Shown; }
    static constexpr bool n3Enabled(State) { return true; }

    static constexpr Step on(State from, Event event)
    {
        switch (event) {
        case Event::PickN1:
            // A disabled entry cannot be picked.
            return n1Enabled(from) ? Step{Handler::N1Click, Shown} : Step{Handler::None, from};
        case Event::PickN2:
            return n2Enabled(from) ? Step{Handler::N2Click, InTheTray} : Step{Handler::None, from};
        case Event::PickN3:
            return {Handler::N3Click, from};
        case Event::TrayClick:
            // While shown this only brings the program to the front.
            return {Handler::N1Click, Shown};
        case Event::TrayDoubleClick:
            return {Handler::None, from};
        case Event::UserMinimise:
            // A window in the tray is not on the screen to be minimised.
            return from == Shown ? Step{Handler::N2Click, InTheTray} : Step{Handler::None, from};
        case Event::CodeMinimise:
            return {Handler::None, from};
        case Event::StartMinimised:
            return {Handler::N2Click, InTheTray};
        }
        return {Handler::None, from};
    }
};
