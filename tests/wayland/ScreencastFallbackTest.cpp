// Which picture a grab through the screen cast ends with, when the cast gives
// none: the fallback source's where the cast is not offered or fails, the
// user's refusal where the user refused. The cast's portal is a stand-in
// (FakeScreenCast.h) over the session's real PipeWire (with-sway.sh
// --pipewire); the fallback stands in for the screenshot portal.
#include "FakePortal.h"
#include "FakeScreen.h"
#include "FakeScreenCast.h"
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "wayland/RestoreToken.h"
#include "wayland/ScreencastFirstScreen.h"
#include "wayland/ScreencastScreen.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::chrono_literals;

struct CastThenFallback : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        ASSERT_NE(castSource.node, 0u) << "the picture's video source never appeared in PipeWire";
    }

    // A screen cast on the bus that offers `node`, of `size`.
    FakeScreenCast& offerCast(uint node, QSize size)
    {
        // Replaces any earlier cast, so a reference returned before this call is dead afterwards.
        // The source that feeds the node has to outlive the grab.
        cast.emplace();
        EXPECT_TRUE(cast->registered) << "no session bus to stand in on";
        cast->node = node;
        cast->size = size;
        return *cast;
    }

    // Each call makes a new pair of sources and points fallbackScreen at the new fallback. All
    // screens of one test share the token path, since it lies in the fixture's directory.
    platform::ScreencastFirstScreen makeScreen()
    {
        auto fallback = std::make_unique<FakeScreen>(platform::Bitmap::adopt(fallbackPicture, platform::PixelFormat::Xrgb32));
        // Taken before the move below gives the fallback to the returned screen; it may be read
        // only while that screen lives.
        fallbackScreen = fallback.get();
        return platform::ScreencastFirstScreen(
            std::make_unique<platform::ScreencastScreen>(platform::RestoreToken(state.filePath(QStringLiteral("token"))), platform::ScreencastScreen::Layout{}, 5s),
            std::move(fallback));
    }

    QTemporaryDir state;
    // The two seeds differ so that the grabbed pixels alone tell which source answered.
    const QImage castPicture = knownPicture(outputPixels(), 71);
    const QImage fallbackPicture = knownPicture(outputPixels(), 72);
    // Built from castPicture, so it has to stay declared below it: members are initialised in
    // declaration order.
    PictureCastSource castSource{castPicture};
    std::optional<PictureCastSource> otherMonitor;
    std::optional<FakeScreenCast> cast;
    std::optional<FakePortal> screenshotsOnly;
    FakeScreen* fallbackScreen = nullptr;
};

TEST_F(CastThenFallback, TheFallbackTakesOverOnlyWhereTheCastIsMissingOrFails)
{
    enum class Ends { CastPicture, FallbackPicture, Error };
    struct Row {
        const char* what;
        std::function<void(CastThenFallback&)> arrange;
        Ends ends;
        const char* errorContains; // for Ends::Error
    };
    const Row rows[] = {
        {"the cast gives its frame", [](CastThenFallback& t) { t.offerCast(t.castSource.node, t.castPicture.size()); },
         Ends::CastPicture, ""},
        {"the user cancels the dialog",
         [](CastThenFallback& t) { t.offerCast(t.castSource.node, t.castPicture.size()).userCancels = true; }, Ends::Error,
         "桌面拒绝了截屏请求"},
        {"the user shares another monitor than the primary",
         [](CastThenFallback& t) {
             // Half the output each way, so 1024 x 768 gives 512 x 384: the size cannot pass for
             // the primary monitor's.
             const QImage smaller = knownPicture(outputPixels() / 2, 73);
             t.otherMonitor.emplace(smaller);
             t.offerCast(t.otherMonitor->node, smaller.size());
         },
         Ends::Error, "下次截屏时请选择主显示器"},
        {"a portal without the screen cast",
         [](CastThenFallback& t) {
             t.screenshotsOnly.emplace();
             EXPECT_TRUE(t.screenshotsOnly->registered);
         },
         Ends::FallbackPicture, ""},
        {"a stream that never sends a frame", [](CastThenFallback& t) { t.offerCast(999999, t.castPicture.size()); },
         Ends::FallbackPicture, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the row before: the other monitor's cast would otherwise still be there when the
        // next row wants a portal without one.
        cast.reset();
        screenshotsOnly.reset();
        otherMonitor.reset();
        row.arrange(*this);
        // Made anew for each row, so the fallback's count starts over, and declared outside the
        // try because the last check still reads the fallback it owns.
        platform::ScreencastFirstScreen screen = makeScreen();
        EXPECT_EQ(screen.primaryMonitor(), QRect(QPoint(0, 0), outputPixels()));
        try {
            const platform::Bitmap grab = screen.grabPrimaryMonitor();
            if (row.ends == Ends::Error) {
                ADD_FAILURE() << "a picture instead of the error";
                continue;
            }
            const QImage& want = row.ends == Ends::CastPicture ? castPicture : fallbackPicture;
            // Empty when the pictures are equal; a grab of another size gives (-1, -1), so this
            // checks the size too.
            const std::optional<QPoint> wrong = firstDifference(grab.image(), want);
            EXPECT_FALSE(wrong) << "not the " << (row.ends == Ends::CastPicture ? "cast's" : "fallback's") << " picture";
        } catch (const platform::PlatformError& error) {
            // A row that expects a picture fails here if the grab throws.
            EXPECT_EQ(row.ends, Ends::Error) << "an error instead of a picture: " << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(row.errorContains))) << error.what();
        }
        // The error alone would not show that a refusal left the fallback untouched; the count
        // does, with 1 for the two fallback rows and 0 for the others.
        EXPECT_EQ(fallbackScreen->grabs, row.ends == Ends::FallbackPicture ? 1 : 0);
    }
}

TEST_F(CastThenFallback, AfterARefusalAndAFailureTheNextGrabTriesTheCastAgain)
{
    // A reference into the fixture, so the changes below alter the portal that the same screen
    // asks next.
    FakeScreenCast& portal = offerCast(castSource.node, castPicture.size());
    portal.userCancels = true;
    // One screen makes all three grabs, because the test is about what it remembers from one to
    // the next.
    platform::ScreencastFirstScreen screen = makeScreen();
    EXPECT_THROW(screen.grabPrimaryMonitor(), platform::PlatformError);

    portal.userCancels = false;
    // The user now agrees, but the node does not exist, so this grab fails in the cast and ends
    // with the fallback's picture.
    portal.node = 999999;
    EXPECT_FALSE(firstDifference(screen.grabPrimaryMonitor().image(), fallbackPicture));
    EXPECT_EQ(portal.timesAsked, 2) << "the cast was not asked again after the refusal";

    portal.node = castSource.node;
    EXPECT_FALSE(firstDifference(screen.grabPrimaryMonitor().image(), castPicture)) << "the failure kept the grabs on the fallback";
    // Over the three grabs the refusal adds none, the failure one and the working cast none.
    EXPECT_EQ(fallbackScreen->grabs, 1);
}

} // namespace
