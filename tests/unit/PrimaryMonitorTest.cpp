/*
 * Checks the order in which the primary monitor is chosen: a flagged monitor of real size, then
 * the output named primary, then the first monitor listed, then the whole root window. Each case
 * is a separate run of one parameterised test.
 */
#include "x11/PrimaryMonitor.h"

#include <gtest/gtest.h>

namespace {

using platform::MonitorInfo;

struct MonitorCase {
    const char* what;
    QList<MonitorInfo> monitors;
    // An empty rectangle means that no output is named primary.
    QRect primaryOutput;
    QRect expected;
};

class PrimaryMonitorChoice : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(PrimaryMonitorChoice, FollowsTheServersOwnWordFirst)
{
    const MonitorCase& c = GetParam();
    // The root window size is the same in each case: both monitors side by side, 1280 + 1280 wide.
    EXPECT_EQ(platform::choosePrimaryMonitor(c.monitors, c.primaryOutput, QSize(2560, 1024)), c.expected) << c.what;
}

const QRect left(0, 0, 1280, 1024);
const QRect right(1280, 0, 1280, 1024);

// The first case sets the flag against the named output, and the third lists the right monitor
// first, so list order is told apart from position.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryMonitorChoice,
    ::testing::Values(
        MonitorCase{"the flagged monitor, wherever it lies", {{left, false}, {right, true}}, left, right},
        MonitorCase{"no flag: the output named primary", {{left, false}, {right, false}}, right, right},
        MonitorCase{"no flag, no primary output: the first monitor", {{right, false}, {left, false}}, QRect(), right},
        MonitorCase{"a flagged monitor of zero size counts for nothing", {{QRect(5, 5, 0, 0), true}, {left, false}}, QRect(), left},
        MonitorCase{"no monitors listed: the output named primary", {}, right, right},
        MonitorCase{"nothing known: the whole root window", {}, QRect(), QRect(0, 0, 2560, 1024)}));

} // namespace
