#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <stdexcept>

// What one capture of the real program took, as the screen showed it.
struct CaptureTimes {
    // From the click on the capture button reaching the display server to the
    // picker's first whole frame on the screen.
    double pressToPicker = 0;
    // From the release in the picker reaching the display server to the main
    // window's first whole frame on the screen, the new picture in it.
    double releaseToWindow = 0;
};

using LatencyClock = std::chrono::steady_clock; // CLOCK_MONOTONIC, as the compositor's frame times

inline double millisecondsBetween(LatencyClock::time_point from, LatencyClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A capture that did not go as the program should make it go.
struct CaptureFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first pixel where `shown` (at `at` in `shown`) differs from `expected`,
// compared on red, green and blue, outside `skipped` (in `expected`'s
// pixels); null when they agree everywhere else.
QString firstDifference(const QImage& shown, QPoint at, const QImage& expected, const QRect& skipped = {});

// Where the picker shows its instruction until the first press in it.
constexpr QRect PickerInstruction(0, 0, 320, 40);
