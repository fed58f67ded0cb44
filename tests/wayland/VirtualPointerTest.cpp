// The tests' virtual pointer (wayvnc, driven by support/rfb_pointer.py) reaches
// a native window at the device pixels it is sent to.
#include "WaylandDesktop.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualPointer, ADragReachesANativeWindowWhereItWasSent)
{
    PictureWindowProcess window(2);
    // sway draws the pointer into the screen, so the screen never equals the
    // picture: the window's own word that it fills the output will do.
    ASSERT_TRUE(window.printed("painted 1024 768"));
    const int status = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                         {qEnvironmentVariable("TESTS_DIR") + QStringLiteral("/support/rfb_pointer.py"),
                                          qEnvironmentVariable("WAYVNC_SOCKET"), QStringLiteral("drag"), QStringLiteral("100"),
                                          QStringLiteral("60"), QStringLiteral("300"), QStringLiteral("200")});
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window.printed("pressed 100 60"));
    EXPECT_TRUE(window.printed("released 300 200"));
}

} // namespace
