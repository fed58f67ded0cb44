// The desktop portal's screenshot: against the real portal under sway
// (PortalOnDesktop, in an entry with --portal) and against a stand-in on the
// session bus for the answers a real one seldom gives.
#include "FakePortal.h"
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "wayland/PortalScreen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::OutputInfo;

TEST(PortalOnDesktop, GrabsANativeWindowsPicturePixelForPixelAndLeavesNoFileBehind)
{
    PictureWindowProcess window(9);
    const QImage picture = window.shown();
    ASSERT_FALSE(picture.isNull()) << "the picture window never showed its picture";
    ASSERT_EQ(picture.size(), outputPixels());

    platform::PortalScreen screen;
    EXPECT_EQ(screen.primaryMonitor(), QRect(QPoint(0, 0), outputPixels()));
    const platform::Bitmap grab = screen.grabPrimaryMonitor();
    EXPECT_EQ(grab.format(), platform::PixelFormat::Xrgb32);
    const std::optional<QPoint> wrong = firstDifference(grab.image(), picture);
    EXPECT_FALSE(wrong) << "grab " << grab.width() << " x " << grab.height() << " differs at " << wrong->x() << "," << wrong->y();
    // xdg-desktop-portal-wlr saves every screenshot as /tmp/out.png.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/out.png")));
}

// Outputs side by side; the right one, at 0,0 and scale 2, is taken for Qt's
// primary screen (Qt's own, HEADLESS-1, is neither). The portal's picture
// spans both at scale 2: 320 x 160.
const QList<OutputInfo> twoOutputs = {
    {QStringLiteral("LEFT"), QRect(-100, 0, 100, 80), QSize(100, 80)},
    {QStringLiteral("RIGHT"), QRect(0, 0, 60, 40), QSize(120, 80)},
};

struct PortalAnswers : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(portal.registered) << "no session bus to stand in on"; }
    QString errorOf(platform::PortalScreen& source)
    {
        try {
            source.grabPrimaryMonitor();
        } catch (const platform::PlatformError& error) {
            return error.message();
        }
        return QStringLiteral("no error");
    }

    FakePortal portal;
};

TEST_F(PortalAnswers, ARefusalOrFailureOrSilenceGivesAClearError)
{
    portal.response = 1;
    platform::PortalScreen refused([] { return twoOutputs; }, 5s);
    EXPECT_TRUE(errorOf(refused).startsWith(QStringLiteral("桌面拒绝了截屏请求"))) << qPrintable(errorOf(refused));
    EXPECT_EQ(portal.lastOptions.value(QStringLiteral("interactive")), QVariant(false));

    portal.response = 2;
    EXPECT_TRUE(errorOf(refused).startsWith(QStringLiteral("桌面的截屏服务未能截取屏幕"))) << qPrintable(errorOf(refused));

    portal.when = FakePortal::When::Never;
    platform::PortalScreen silent([] { return twoOutputs; }, 300ms);
    EXPECT_TRUE(errorOf(silent).startsWith(QStringLiteral("桌面的截屏服务没有及时回应"))) << qPrintable(errorOf(silent));
}

TEST_F(PortalAnswers, AnAnswerSentBeforeTheReplyIsNotMissed)
{
    // The Request's path is predicted, and listened on, before the call.
    portal.when = FakePortal::When::BeforeReply;
    portal.response = 1;
    platform::PortalScreen source([] { return twoOutputs; }, 5s);
    EXPECT_TRUE(errorOf(source).startsWith(QStringLiteral("桌面拒绝了截屏请求"))) << qPrintable(errorOf(source));
}

TEST_F(PortalAnswers, ThePrimaryOutputIsCutOutAndOnlyTheTemporaryFileGoes)
{
    const QImage desktop = knownPicture(QSize(320, 160), 3);
    QTemporaryDir keep(QDir::currentPath() + QStringLiteral("/portal-XXXXXX")); // not a temporary folder
    ASSERT_TRUE(keep.isValid());
    QString saved;
    portal.saveFile = [&] {
        desktop.save(saved, "PNG");
        return saved;
    };
    platform::PortalScreen source([] { return twoOutputs; }, 5s);

    for (const QString& file : {QStringLiteral("/tmp/pintravo-portal-test-%1.png").arg(QCoreApplication::applicationPid()),
                                keep.filePath(QStringLiteral("Screenshot.png"))}) {
        SCOPED_TRACE(qPrintable(file));
        saved = file;
        EXPECT_EQ(source.primaryMonitor(), QRect(0, 0, 120, 80));
        const platform::Bitmap grab = source.grabPrimaryMonitor();
        EXPECT_FALSE(firstDifference(grab.image(), desktop.copy(200, 0, 120, 80)));
        EXPECT_EQ(QFile::exists(file), file.startsWith(keep.path()));
    }
}

TEST(PortalMissing, NoPortalOnTheBusGivesAClearError)
{
    platform::PortalScreen source([] { return twoOutputs; }, 5s);
    try {
        source.grabPrimaryMonitor();
        FAIL() << "a screenshot without a portal";
    } catch (const platform::PlatformError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("此桌面没有提供截屏服务"))) << error.what();
    }
}

} // namespace
