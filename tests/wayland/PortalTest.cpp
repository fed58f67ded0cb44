// The desktop portal's screenshot: against the real portal under sway
// (PortalOnDesktop, in an entry with --portal) and against a stand-in on the
// session bus for the answers a real one seldom gives.
#include "FakePortal.h"
#include "WaylandDesktop.h"
#include "core/PlatformError.h"
#include "wayland/PortalScreen.h"

#include "wayland/PortalWaitNotice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

    portal.response = 3;
    EXPECT_TRUE(errorOf(refused).startsWith(QStringLiteral("桌面的截屏服务未能截取屏幕"))) << qPrintable(errorOf(refused));

    portal.when = FakePortal::When::Never;
    platform::PortalScreen silent([] { return twoOutputs; }, 300ms);
    EXPECT_TRUE(errorOf(silent).startsWith(QStringLiteral("桌面的截屏服务没有及时回应"))) << qPrintable(errorOf(silent));
}

TEST_F(PortalAnswers, ResponseTwoSaysHowToAllowScreenshotsAgain)
{
    // GNOME's answer to every request once the user chose "Deny".
    portal.response = 2;
    platform::PortalScreen denied([] { return twoOutputs; }, 5s);
    const QString error = errorOf(denied);
    EXPECT_TRUE(error.startsWith(QStringLiteral("桌面没有允许截屏"))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("flatpak permission-set screenshot screenshot \"\" yes"))) << qPrintable(error);
}

TEST_F(PortalAnswers, AnAnswerSentBeforeTheReplyIsNotMissed)
{
    // The Request's path is predicted, and listened on, before the call.
    portal.when = FakePortal::When::BeforeReply;
    portal.response = 1;
    platform::PortalScreen source([] { return twoOutputs; }, 5s);
    EXPECT_TRUE(errorOf(source).startsWith(QStringLiteral("桌面拒绝了截屏请求"))) << qPrintable(errorOf(source));
}

TEST_F(PortalAnswers, ThePrimaryOutputIsCutOutAndTheFileMadeForTheRequestGoesWhereverItIs)
{
    const QImage desktop = knownPicture(QSize(320, 160), 3);
    // GNOME saves into the home folder, KDE into Pictures: not a temporary folder.
    QTemporaryDir home(QDir::currentPath() + QStringLiteral("/portal-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    QString saved;
    portal.saveFile = [&] {
        desktop.save(saved, "PNG");
        return saved;
    };
    platform::PortalScreen source([] { return twoOutputs; }, 5s);

    for (const QString& file : {QStringLiteral("/tmp/pintravo-portal-test-%1.png").arg(QCoreApplication::applicationPid()),
                                home.filePath(QStringLiteral("Screenshot.png"))}) {
        SCOPED_TRACE(qPrintable(file));
        saved = file;
        EXPECT_EQ(source.primaryMonitor(), QRect(0, 0, 120, 80));
        const platform::Bitmap grab = source.grabPrimaryMonitor();
        EXPECT_FALSE(firstDifference(grab.image(), desktop.copy(200, 0, 120, 80)));
        EXPECT_FALSE(QFile::exists(file));
    }

    // A file the portal names that was there before the request is the user's.
    saved = home.filePath(QStringLiteral("Kept.png"));
    desktop.save(saved, "PNG");
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(saved).constData(), past, 0), 0);
    portal.saveFile = [&] { return saved; };
    EXPECT_FALSE(source.grabPrimaryMonitor().isEmpty());
    EXPECT_TRUE(QFile::exists(saved));
}

// PNG's checksum of a chunk's type and data.
quint32 pngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of a few dozen bytes whose header declares `size`: the rows are
// left out, so it cannot be decoded, but its size reads.
QByteArray pngDeclaring(QSize size)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* type, const QByteArray& data) {
        char length[4];
        qToBigEndian<quint32>(quint32(data.size()), length);
        png.append(length, 4);
        const QByteArray typed = QByteArray(type, 4) + data;
        png.append(typed);
        char crc[4];
        qToBigEndian<quint32>(pngCrc(typed), crc);
        png.append(crc, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    chunk("IHDR", header);
    chunk("IDAT", QByteArray("\x78\x9c", 2)); // the start of the rows' stream, and no rows
    chunk("IEND", {});
    return png;
}

// What the user may have in the temporary folder, named by a portal that
// answers with it in the second the request goes out: refused at once, and
// left as it was.
TEST_F(PortalAnswers, AFileThatIsNoPictureOfTheScreenIsRefusedAndKept)
{
    QTemporaryDir folder(QStringLiteral("/tmp/pintravo-portal-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Straight in the temporary folder, where the portal's own files go.
    const QString text = QStringLiteral("/tmp/pintravo-notes-%1.png").arg(QCoreApplication::applicationPid());
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    const QString link = folder.filePath(QStringLiteral("link.png"));
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    const struct {
        const char* what;
        QString file;
        std::function<void()> make;
        QString error;
    } cases[] = {
        {"a FIFO", fifo, [] {}, QStringLiteral("桌面的截屏服务交来的文件不是可用的屏幕截图")},
        {"a text file", text,
         [&] {
             QFile file(text);
             file.open(QIODevice::WriteOnly);
             file.write("the user's notes\n");
         },
         QStringLiteral("桌面的截屏服务交来的文件不是可用的屏幕截图")},
        {"a PNG declaring 20000 x 20000", huge,
         [&] {
             QFile file(huge);
             file.open(QIODevice::WriteOnly);
             file.write(pngDeclaring(QSize(20000, 20000)));
         },
         QStringLiteral("桌面的截屏服务交来的图片远大于屏幕")},
        {"a link to a picture", link,
         [&] {
             knownPicture(QSize(320, 160), 3).save(picture, "PNG");
             QFile::link(picture, link);
         },
         QStringLiteral("桌面的截屏服务交来的文件不是可用的屏幕截图")},
    };
    for (const auto& answer : cases) {
        SCOPED_TRACE(answer.what);
        portal.saveFile = [&] {
            answer.make();
            return answer.file;
        };
        // Whoever opens the FIFO for reading waits for a writer: one comes
        // after a while, so that a reader that blocked is let go and seen to
        // have waited.
        std::atomic<bool> done{false};
        std::thread writer([&] {
            QElapsedTimer waited;
            waited.start();
            while (!done && waited.elapsed() < 3000)
                std::this_thread::sleep_for(10ms);
            for (int fd = -1; !done && fd < 0;) {
                fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        platform::PortalScreen source([] { return twoOutputs; }, 10s);
        QElapsedTimer took;
        took.start();
        const QString error = errorOf(source);
        EXPECT_LT(took.elapsed(), 2500) << "the grab waited on the file";
        done = true;
        writer.join();
        EXPECT_TRUE(error.startsWith(answer.error)) << qPrintable(error);
        EXPECT_TRUE(QFileInfo::exists(answer.file) || QFileInfo(answer.file).isSymLink()) << "the user's file was removed";
    }
    EXPECT_TRUE(QFile::exists(picture));
    QFile::remove(text);
}

TEST_F(PortalAnswers, AnAnswerAfterTheLimitStillHasItsFileRemoved)
{
    const QString file = QStringLiteral("/tmp/pintravo-portal-late-%1.png").arg(QCoreApplication::applicationPid());
    portal.saveFile = [&] {
        knownPicture(QSize(320, 160), 3).save(file, "PNG");
        return file;
    };
    portal.when = FakePortal::When::Later;
    portal.laterMs = 600;
    platform::PortalScreen source([] { return twoOutputs; }, 200ms);
    EXPECT_TRUE(errorOf(source).startsWith(QStringLiteral("桌面的截屏服务没有及时回应")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 5000)) << "the portal never answered";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(file); }, 5000)) << "the late answer's file stayed";
    QFile::remove(file);
}

// The notice appears at once here; each way of closing it ends the wait.
TEST_F(PortalAnswers, TheUserCanStopWaitingForAPortalThatNeverAnswers)
{
    portal.when = FakePortal::When::Never;
    const struct {
        const char* how;
        std::function<void(platform::PortalWaitNotice*)> close;
    } ways[] = {
        {"Escape", [](platform::PortalWaitNotice* notice) { QTest::keyClick(notice, Qt::Key_Escape); }},
        {"its button",
         [](platform::PortalWaitNotice* notice) {
             QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        platform::PortalScreen source([] { return twoOutputs; }, 10s);
        source.setNoticeDelay(0ms);
        bool seen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* notice = qobject_cast<platform::PortalWaitNotice*>(window); notice && notice->isVisible() && !seen) {
                    seen = true;
                    way.close(notice);
                }
        });
        look.start(20);
        QElapsedTimer took;
        took.start();
        const QString error = errorOf(source);
        EXPECT_TRUE(seen) << "no notice showed";
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_TRUE(error.startsWith(QStringLiteral("已停止等待桌面的截屏服务"))) << qPrintable(error);
    }
}

// The user answers the desktop's question while the notice is up, so the
// picture may show it: the program asks once more, and both files go.
TEST_F(PortalAnswers, APictureTakenWhileTheNoticeShowedIsTakenAgain)
{
    const QImage desktop = knownPicture(QSize(320, 160), 3);
    QStringList files;
    portal.saveFile = [&] {
        files.append(QStringLiteral("/tmp/pintravo-portal-again-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(files.size()));
        desktop.save(files.last(), "PNG");
        return files.last();
    };
    portal.when = FakePortal::When::Later;
    portal.laterMs = 300;
    platform::PortalScreen source([] { return twoOutputs; }, 5s);
    source.setNoticeDelay(50ms);
    const platform::Bitmap grab = source.grabPrimaryMonitor();
    EXPECT_FALSE(firstDifference(grab.image(), desktop.copy(200, 0, 120, 80)));
    EXPECT_EQ(portal.requests, 2);
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file)) << qPrintable(file);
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
