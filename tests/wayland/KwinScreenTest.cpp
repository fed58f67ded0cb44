// KWin's own screenshots against a stand-in for KWin on the session bus:
// which output is asked for and how, the pixels taken over exactly, KWin's
// refusal handing the grabs to the desktop portal, and the answers that must
// end in a clear message within the time limit.
#include "FakeKwin.h"
#include "FakePortal.h"
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "kde/KwinScreen.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::OutputInfo;

// Outputs side by side; the right one, at 0,0 and scale 2, is taken for Qt's
// primary screen (Qt's own, HEADLESS-1, is neither).
const QList<OutputInfo> kwinOutputs = {
    {QStringLiteral("Virtual-1"), QRect(-100, 0, 100, 80), QSize(100, 80)},
    {QStringLiteral("Virtual-0"), QRect(0, 0, 60, 40), QSize(120, 80)},
};

struct KwinAnswers : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(kwin.registered) << "no session bus to stand in on"; }
    static QString errorOf(platform::ScreenSource& source)
    {
        try {
            source.grabPrimaryMonitor();
        } catch (const platform::PlatformError& error) {
            return error.message();
        }
        return QStringLiteral("no error");
    }

    FakeKwin kwin;
};

TEST_F(KwinAnswers, ThePrimaryOutputComesPixelForPixelWithoutThePointer)
{
    const QImage output = knownPicture(QSize(120, 80), 5);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
        kwin.picture = output.convertToFormat(format);
        platform::KwinScreen source([] { return kwinOutputs; }, 5s);
        EXPECT_EQ(source.primaryMonitor(), QRect(0, 0, 120, 80));
        const platform::Bitmap grab = source.grabPrimaryMonitor();
        EXPECT_EQ(grab.format(), platform::PixelFormat::Xrgb32);
        const std::optional<QPoint> wrong = firstDifference(grab.image(), output);
        EXPECT_FALSE(wrong) << "format " << format << ": differs at " << wrong->x() << "," << wrong->y();
        EXPECT_FALSE(firstDifference(source.grab(QRect(7, 9, 30, 20)).image(), output.copy(7, 9, 30, 20)));
    }
    EXPECT_EQ(kwin.lastOutput, QStringLiteral("Virtual-0"));
    EXPECT_EQ(kwin.lastOptions.value(QStringLiteral("include-cursor")), QVariant(false));
    EXPECT_EQ(kwin.lastOptions.value(QStringLiteral("native-resolution")), QVariant(true));
}

TEST_F(KwinAnswers, ARefusalHandsThisAndEveryLaterGrabToThePortal)
{
    FakePortal portal;
    ASSERT_TRUE(portal.registered);
    portal.response = 1;
    kwin.answer = FakeKwin::Answer::Refusal;
    platform::KwinScreen source([] { return kwinOutputs; }, 5s);
    EXPECT_TRUE(errorOf(source).startsWith(QStringLiteral("桌面拒绝了截屏请求"))) << qPrintable(errorOf(source));
    EXPECT_FALSE(source.asksKwin());
    EXPECT_EQ(kwin.calls, 1) << "KWin was asked again after it refused";
}

TEST_F(KwinAnswers, PixelsThatNeverComeOrStopShortGiveAClearErrorInTime)
{
    kwin.picture = knownPicture(QSize(120, 80), 6);
    struct Case {
        FakeKwin::Answer answer;
        const char* starts;
        const char* detail;
    };
    for (const Case& c : {
             Case{FakeKwin::Answer::Silence, "KWin 没有及时交出屏幕画面", "no answer within 0.4 s"},
             Case{FakeKwin::Answer::PixelsNeverEnd, "KWin 没有及时交出屏幕画面", "0 bytes of the picture within 0.4 s"},
             Case{FakeKwin::Answer::HalfThePixels, "KWin 未能截取屏幕", "sent 19520 of the 39040 bytes"},
         }) {
        kwin.answer = c.answer;
        platform::KwinScreen source([] { return kwinOutputs; }, 400ms);
        const QString error = errorOf(source);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.starts))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.detail))) << qPrintable(error);
        EXPECT_TRUE(source.asksKwin()) << "a failure of KWin's is no refusal";
    }
}

} // namespace
