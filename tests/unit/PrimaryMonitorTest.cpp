#include "x11/PrimaryMonitor.h"

#include <gtest/gtest.h>

namespace {

using platform::MonitorInfo;

struct Case {
    const char* what;
    QList<MonitorInfo> monitors;
    QRect primaryOutput;
    QRect expected;
};

class PrimaryMonitorChoice : public ::testing::TestWithParam<Case> {};

TEST_P(PrimaryMonitorChoice, FollowsTheServersOwnWordFirst)
{
    const Case& c = GetParam();
    EXPECT_EQ(platform::choosePrimaryMonitor(c.monitors, c.primaryOutput, QSize(2560, 1024)), c.expected) << c.what;
}

const QRect left(0, 0, 1280, 1024);
const QRect right(1280, 0, 1280, 1024);

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryMonitorChoice,
    ::testing::Values(
        Case{"the flagged monitor, wherever it lies", {{left, false}, {right, true}}, left, right},
        Case{"no flag: the output named primary", {{left, false}, {right, false}}, right, right},
        Case{"no flag, no primary output: the first monitor", {{right, false}, {left, false}}, QRect(), right},
        Case{"a flagged monitor of zero size counts for nothing", {{QRect(5, 5, 0, 0), true}, {left, false}}, QRect(), left},
        Case{"no monitors listed: the output named primary", {}, right, right},
        Case{"nothing known: the whole root window", {}, QRect(), QRect(0, 0, 2560, 1024)}));

} // namespace
