// The tests' virtual pointer (wayvnc, driven by support/rfb_pointer.py) reaches
// a native window at the device pixels it is sent to.
#include "WaylandDesktop.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(VirtualPointer, ADragReachesANativeWindowWhereItWasSent)
{
    PictureWindowProcess window(2);
    // sway draws the pointer into the screen, so the screen never equals the
    // picture: the window's own word that it fills the output will do.
    ASSERT_TRUE(window.printed("painted 1024 768"));
    const auto pointer = [](const QStringList& what) {
        return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 QStringList{qEnvironmentVariable("TESTS_DIR") + QStringLiteral("/support/rfb_pointer.py"),
                                             qEnvironmentVariable("WAYVNC_SOCKET")}
                                     + what);
    };
    // sway shows a new window once its first picture has arrived, which may
    // be a moment after it was painted: until then the pointer meets nothing.
    int moves = 0;
    const bool entered = QTest::qWaitFor(
        [&] {
            const QString x = QString::number(10 + ++moves % 2); // a motion each time
            return pointer({QStringLiteral("move"), x, QStringLiteral("10")}) == 0 && window.printed("entered", 500);
        },
        10000);
    ASSERT_TRUE(entered);
    const int status = pointer({QStringLiteral("drag"), QStringLiteral("100"), QStringLiteral("60"), QStringLiteral("300"),
                                QStringLiteral("200")});
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window.printed("pressed 100 60"));
    EXPECT_TRUE(window.printed("released 300 200"));
}

} // namespace
