#pragma once

#include <string>

namespace platform {

// What came of handing a start's request to a run of the program that already
// owns the application id on the session bus.
struct HandOverResult {
    enum Outcome {
        Handed,      // the running program took the request
        NoneRunning, // nobody owns the id: this start is the program
        NoBus,       // no session bus to ask: this start is the program
        Failed,      // a program owns the id but did not take the request
    };
    Outcome outcome = NoBus;
    std::string error; // what went wrong, for Failed
};

// Asks the owner of `applicationId` on the session bus to take over this
// start: org.freedesktop.Application.Activate, or ActivateAction(`action`)
// when an action is given. The launcher's start-up token (DESKTOP_STARTUP_ID
// on X, XDG_ACTIVATION_TOKEN on Wayland) goes along, so that the running
// program may bring its window to the front.
//
// Runs before any toolkit object exists and costs one connection and one
// call: it speaks libdbus directly. A bus that is not there answers at once;
// a missing owner is never started through bus activation. An owner that
// does not answer within `timeoutMs` is Failed.
HandOverResult handOver(const std::string& applicationId, const std::string& action, int timeoutMs = 10000);

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus
// socket in XDG_RUNTIME_DIR where one exists; empty when there is none (no bus
// is ever started for the asking).
std::string sessionBusAddress();

} // namespace platform
