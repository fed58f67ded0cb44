// What the Wayland screen sources decide without a compositor: which output,
// which part of a portal's picture, which file may go, and how a copied
// frame's pixels become a bitmap.
#include "TestPictures.h"
#include "core/PlatformError.h"
#include "wayland/FramePixels.h"
#include "wayland/OutputLayout.h"
#include "wayland/PortalPicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::OutputInfo;

TEST(PrimaryOutput, IsQtsPrimaryScreenByNameThenByPlace)
{
    const OutputInfo left{QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), QSize(1920, 1080)};
    const OutputInfo right{QStringLiteral("DP-2"), QRect(1920, 0, 1280, 720), QSize(2560, 1440)};
    const QList<OutputInfo> both{left, right};
    EXPECT_EQ(platform::choosePrimaryOutput(both, QStringLiteral("DP-2"), QRect(0, 0, 1920, 1080)), 1) << "the name decides";
    EXPECT_EQ(platform::choosePrimaryOutput(both, QStringLiteral("XWAYLAND1"), QRect(1920, 0, 1280, 720)), 1) << "the very rectangle";
    EXPECT_EQ(platform::choosePrimaryOutput(both, QString(), QRect(1920, 0, 2560, 1440)), 1) << "the one holding its corner";
    EXPECT_EQ(platform::choosePrimaryOutput({right, left}, QString(), QRect()), 1) << "nothing known: the one at 0,0";
    EXPECT_EQ(platform::choosePrimaryOutput({right}, QString(), QRect()), 0) << "else the first";
    EXPECT_EQ(platform::choosePrimaryOutput({}, QStringLiteral("DP-1"), QRect()), -1);
    // Monitors are reported where the desktop puts them, in device pixels.
    EXPECT_EQ(platform::deviceRect(right), QRect(1920, 0, 2560, 1440));
    EXPECT_EQ(platform::desktopRect(both), QRect(0, 0, 4480, 1440));
}

TEST(PortalPicture, TheOutputsPartLiesPixelOnPixelOverTheScreen)
{
    // A layout whose second output sits left of the first; the portal's
    // picture spans both at scale 2.
    const QList<OutputInfo> outputs{{QStringLiteral("A"), QRect(0, 0, 40, 30), QSize(80, 60)},
                                    {QStringLiteral("B"), QRect(-20, 10, 20, 20), QSize(40, 40)}};
    const QImage shot = patternBitmap(QSize(120, 60), platform::PixelFormat::Xrgb32, 4).image();
    EXPECT_EQ(platform::outputPart(shot, outputs, 0), shot.copy(40, 0, 80, 60));
    EXPECT_EQ(platform::outputPart(shot, outputs, 1), shot.copy(0, 20, 40, 40));
    EXPECT_EQ(platform::outputPart(shot, {}, -1), shot) << "no layout known: the whole picture";

    // At scale 1.5 a desktop may save the layout at 2 (as grim does under
    // sway 1.7): the part is brought back to the output's device size.
    const QList<OutputInfo> fractional{{QStringLiteral("A"), QRect(0, 0, 40, 30), QSize(60, 45)}};
    EXPECT_EQ(platform::outputPart(patternBitmap(QSize(80, 60), platform::PixelFormat::Xrgb32).image(), fractional, 0).size(), QSize(60, 45));
}

TEST(PortalPicture, OnlyATemporaryFileMadeForTheRequestIsDeleted)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const QString fresh = QStringLiteral("/tmp/pintravo-unit-%1.png").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile(fresh).open(QIODevice::WriteOnly));
    EXPECT_TRUE(platform::isPortalTemporaryFile(fresh, before));
    EXPECT_FALSE(platform::isPortalTemporaryFile(fresh, QDateTime::currentDateTime().addSecs(5))) << "older than the request";

    const QString link = fresh + QStringLiteral(".link");
    ASSERT_TRUE(QFile::link(fresh, link));
    EXPECT_FALSE(platform::isPortalTemporaryFile(link, before)) << "a link to something else";

    QTemporaryDir elsewhere(QDir::currentPath() + QStringLiteral("/unit-XXXXXX"));
    const QString kept = elsewhere.filePath(QStringLiteral("Screenshot.png"));
    ASSERT_TRUE(QFile(kept).open(QIODevice::WriteOnly));
    EXPECT_FALSE(platform::isPortalTemporaryFile(kept, before)) << "outside the temporary folder";
    EXPECT_FALSE(platform::isPortalTemporaryFile(QStringLiteral("/tmp/no-such-file.png"), before));

    // A user whose Pictures folder is the temporary folder keeps its screenshots.
    QTemporaryDir config;
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"/tmp\"\n");
    dirs.close();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    EXPECT_FALSE(platform::isPortalTemporaryFile(fresh, before)) << "in the Pictures folder";
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);

    QFile::remove(link);
    QFile::remove(fresh);
}

constexpr uint32_t fourcc(const char (&code)[5])
{
    return uint32_t(uchar(code[0])) | uint32_t(uchar(code[1])) << 8 | uint32_t(uchar(code[2])) << 16 | uint32_t(uchar(code[3])) << 24;
}

TEST(FramePixels, EveryReadableLayoutGivesTheScreensColours)
{
    const QImage screen = patternBitmap(QSize(37, 23), platform::PixelFormat::Bgr24, 8).image().convertToFormat(QImage::Format_RGB32);
    struct Case {
        uint32_t shmFormat;
        QImage::Format stored;
    };
    for (const Case& c : {Case{0, QImage::Format_ARGB32}, Case{1, QImage::Format_RGB32},
                          Case{fourcc("AB24"), QImage::Format_RGBA8888}, Case{fourcc("XB24"), QImage::Format_RGBX8888},
                          Case{fourcc("RG24"), QImage::Format_BGR888}, Case{fourcc("BG24"), QImage::Format_RGB888},
                          Case{fourcc("XR30"), QImage::Format_RGB30}, Case{fourcc("XB30"), QImage::Format_BGR30}}) {
        // The frame as the compositor would write it, read as its wl_shm format says.
        const QImage written = screen.convertToFormat(c.stored);
        const QImage frame(written.constBits(), written.width(), written.height(), written.bytesPerLine(),
                           platform::imageFormatOfShm(c.shmFormat));
        const platform::Bitmap bitmap = platform::bitmapOfFrame(frame, false, 0);
        EXPECT_EQ(bitmap.format(), platform::PixelFormat::Xrgb32);
        EXPECT_EQ(bitmap.image().convertToFormat(QImage::Format_RGB32), screen) << "wl_shm format " << std::hex << c.shmFormat;
    }
    EXPECT_EQ(platform::imageFormatOfShm(fourcc("NV12")), QImage::Format_Invalid);

    // Rows written bottom up come out top down.
    const QImage upsideDown = screen.mirrored(false, true);
    EXPECT_EQ(platform::bitmapOfFrame(upsideDown, true, 0).image(), screen);
}

TEST(FramePixels, AnUprightFrameInTheProgramsLayoutIsAdoptedWithoutACopy)
{
    QImage frame(64, 32, QImage::Format_RGB32);
    frame.fill(qRgb(1, 2, 3));
    const uchar* memory = frame.constBits();
    const platform::Bitmap bitmap = platform::bitmapOfFrame(frame, false, 0);
    EXPECT_EQ(bitmap.image().constBits(), memory);
}

} // namespace
