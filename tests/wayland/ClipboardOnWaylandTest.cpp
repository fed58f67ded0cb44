// The clipboard with Qt on the Wayland platform, where only a program that got
// an input event may take the selection. A test program gets none (the
// compositor's seat has no devices here), so the compositor refuses its copy,
// and tells Qt nothing: the copy must fail with the clipboard's error and leave
// the clipboard as it was. (A copy that a click allows is tested with the real
// program, tests/e2e/wayland_copy.sh.)
#include "TestPictures.h"
#include "application/Clipboard.h"
#include "core/PlatformError.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString pastedText()
{
    QProcess paste;
    paste.start("wl-paste", {"--no-newline", "--type", "text/plain"});
    if (!paste.waitForFinished(5000))
        return "wl-paste did not end";
    return QString::fromUtf8(paste.readAllStandardOutput());
}

TEST(ClipboardOnWayland, ACopyTheCompositorRefusesFailsAndLeavesTheClipboardAsItWas)
{
    if (QGuiApplication::platformName() != "wayland")
        GTEST_SKIP() << "Qt runs on " << qPrintable(QGuiApplication::platformName());

    // Another program's text on the clipboard first.
    QProcess other;
    other.start("wl-copy", {"--foreground", "another program's text"});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return pastedText() == "another program's text"; }, 5000));

    try {
        platform::clipboard().Assign(patternBitmap(QSize(40, 30), platform::PixelFormat::Xrgb32));
        ADD_FAILURE() << "the copy was reported as done";
    } catch (const platform::PlatformError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8("无法打开剪贴板"));
    }
    EXPECT_EQ(pastedText(), "another program's text");

    other.terminate();
    other.waitForFinished(5000);
}

} // namespace
