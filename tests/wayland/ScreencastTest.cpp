// One frame of the desktop's screen cast, through the real PipeWire of the
// session (with-sway.sh --pipewire) and a stand-in for the portal
// (FakeScreenCast.h), since xdg-desktop-portal-wlr cannot cast on a machine
// without a DMA-BUF device: the frames come from a video source that shows
// a known picture.
#include "FakePortal.h"
#include "FakeScreenCast.h"
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "wayland/RestoreToken.h"
#include "wayland/ScreencastScreen.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class ScreencastOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(portal.registered) << "no session bus to stand in on";
        ASSERT_TRUE(state.isValid());
        ASSERT_NE(source.node, 0u) << "the picture's video source never appeared in PipeWire";
        portal.node = source.node;
        portal.size = picture.size();
    }

    void expectExactGrab(platform::ScreencastScreen& screen)
    {
        const platform::Bitmap grab = screen.grabPrimaryMonitor();
        EXPECT_EQ(grab.format(), platform::PixelFormat::Xrgb32);
        const std::optional<QPoint> wrong = firstDifference(grab.image(), picture);
        EXPECT_FALSE(wrong) << "grab " << grab.width() << " x " << grab.height() << " differs at " << wrong->x() << "," << wrong->y();
        EXPECT_TRUE(sessionsEnd()) << "a session left running after the grab";
    }

    // The close is sent without waiting for the portal's reply.
    bool sessionsEnd() { return QTest::qWaitFor([&] { return portal.openSessions() == 0; }, 5000); }

    static QString errorOf(platform::ScreencastScreen& screen)
    {
        try {
            screen.grabPrimaryMonitor();
        } catch (const platform::PlatformError& error) {
            return error.message();
        }
        return QStringLiteral("no error");
    }

    FakeScreenCast portal;
    QTemporaryDir state;
    platform::RestoreToken token{state.filePath(QStringLiteral("example.test/screencast-restore-token"))};
    QImage picture = knownPicture(outputPixels(), 61);
    PictureCastSource source{picture};
};

TEST_F(ScreencastOnDesktop, TheFirstGrabAsksOnceAndLaterOnesRestoreWithoutAsking)
{
    platform::ScreencastScreen screen(token);
    EXPECT_EQ(screen.primaryMonitor(), QRect(QPoint(0, 0), outputPixels()));
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 1);
    EXPECT_EQ(portal.lastSelection.value(QStringLiteral("types")), QVariant(1u)) << "a monitor";
    EXPECT_EQ(portal.lastSelection.value(QStringLiteral("cursor_mode")), QVariant(1u)) << "without the pointer";
    EXPECT_EQ(portal.lastSelection.value(QStringLiteral("persist_mode")), QVariant(2u));
    EXPECT_TRUE(portal.validTokens.contains(token.load())) << "the token given was not kept";
    EXPECT_EQ(QFile::permissions(token.file()) & (QFile::ReadGroup | QFile::ReadOther), 0);

    expectExactGrab(screen);
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 1) << "a later grab asked again";

    // The next start of the program (the same user's state) is not asked either.
    platform::ScreencastScreen later(token);
    expectExactGrab(later);
    EXPECT_EQ(portal.timesAsked, 1);
    EXPECT_TRUE(portal.validTokens.contains(token.load()));
}

TEST_F(ScreencastOnDesktop, ATokenThePortalNoLongerTakesAsksAgainAndIsReplaced)
{
    platform::ScreencastScreen screen(token);
    expectExactGrab(screen);
    ASSERT_EQ(portal.timesAsked, 1);

    portal.validTokens.clear(); // revoked in the permission store
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 2);
    EXPECT_TRUE(portal.validTokens.contains(token.load()));

    token.store(QStringLiteral("0a1b2c3d-made-up"));
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 3);
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 3);
}

TEST_F(ScreencastOnDesktop, ACancelledQuestionIsARefusalAndTheNextGrabAsksAgain)
{
    portal.userCancels = true;
    platform::ScreencastScreen screen(token);
    const QString error = errorOf(screen);
    EXPECT_TRUE(error.startsWith(QStringLiteral("桌面拒绝了截屏请求"))) << qPrintable(error);
    EXPECT_EQ(portal.timesAsked, 1);
    EXPECT_FALSE(QFile::exists(token.file())) << "a token kept from a refusal";
    EXPECT_TRUE(sessionsEnd());

    portal.userCancels = false;
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 2);
}

TEST_F(ScreencastOnDesktop, AnotherMonitorThanThePrimaryIsRefusedAndAskedForAgain)
{
    const QImage smaller = knownPicture(outputPixels() / 2, 62);
    PictureCastSource other(smaller);
    ASSERT_NE(other.node, 0u);
    portal.node = other.node;
    portal.size = smaller.size();
    platform::ScreencastScreen screen(token);
    const QString error = errorOf(screen);
    EXPECT_TRUE(error.contains(QStringLiteral("下次截屏时请选择主显示器"))) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(token.file())) << "the other monitor would be shared again without asking";

    portal.node = source.node;
    portal.size = picture.size();
    expectExactGrab(screen);
    EXPECT_EQ(portal.timesAsked, 2);
}

TEST_F(ScreencastOnDesktop, AStreamThatNeverSendsAFrameEndsWithAClearError)
{
    portal.node = 999999; // no such node: nothing is ever linked to the stream
    platform::ScreencastScreen screen(token);
    const QString error = errorOf(screen);
    EXPECT_TRUE(error.startsWith(QStringLiteral("屏幕共享没有及时送来画面")) || error.startsWith(QStringLiteral("桌面的屏幕共享服务未能截取屏幕")))
        << qPrintable(error);
    EXPECT_TRUE(sessionsEnd());
}

// A portal with screenshots and no screen cast, on the name a real portal
// would otherwise be started for by the bus (and keep for the run).
TEST(ScreencastMissing, NoScreenCastOnTheBusGivesAClearError)
{
    FakePortal screenshotsOnly;
    ASSERT_TRUE(screenshotsOnly.registered) << "no session bus to stand in on";
    QTemporaryDir state;
    platform::ScreencastScreen screen(platform::RestoreToken(state.filePath(QStringLiteral("screencast-restore-token"))), {}, 5s);
    try {
        screen.grabPrimaryMonitor();
        FAIL() << "a grab without a portal";
    } catch (const platform::PlatformError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("此桌面没有提供屏幕共享服务"))) << error.what();
    }
}

} // namespace
