#pragma once

#include "TrayState.h"

// The tests' table of what each tray event does: which of the main window's
// handlers it runs and where it leads. The program has no such table: its
// handlers move the state themselves, and the tests check them against this.
struct TrayTable {
    using State = TrayState::State;

    enum class Event {
        PickN1,          // "显示主窗口" picked in a menu
        PickN2,          // "最小化显示" picked in the tray menu or the picture's menu
        PickN3,          // the maker's entry picked
        TrayClick,       // left click on the tray icon
        TrayDoubleClick, // the double-click notice that follows a click's press
        UserMinimise,    // the user minimised the main window through the window manager
        CodeMinimise,    // the program minimised the main window itself (the capture command)
        StartMinimised,  // the program was started with -iconic
        TrayHostLost,    // the tray host went away
    };

    enum class Handler { None, N1Click, N2Click, N3Click };

    struct Step {
        Handler handler;
        State next;
    };

    static constexpr Step on(State from, Event event)
    {
        using enum TrayState::State;
        switch (event) {
        case Event::PickN1:
            // A disabled entry cannot be picked.
            return TrayState::n1Enabled(from) ? Step{Handler::N1Click, Shown} : Step{Handler::None, from};
        case Event::PickN2:
            return TrayState::n2Enabled(from) ? Step{Handler::N2Click, InTheTray} : Step{Handler::None, from};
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
        case Event::TrayHostLost:
            // Nothing would be left to bring a window in the tray back.
            return from == InTheTray ? Step{Handler::N1Click, Shown} : Step{Handler::None, from};
        }
        return {Handler::None, from};
    }
};
