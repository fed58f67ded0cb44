#include "MakerInfo.h"
#include "ModalWatcher.h"
#include "ProgramWindows.h"
#include "RootPicture.h"
#include "Unit1.h"
#include "screen/ScreenSource.h"

#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

// The clipboard command against a real X server, read back by another program
// (xclip) as any X program would paste.

namespace {

using platform::Bitmap;

const QString Confirmation = QStringLiteral("已成功复制到剪帖板！");
const QString NothingToCopy = QStringLiteral("没有可复制的图片，请先抓取屏幕。");

// The CLIPBOARD selection's owner, asked on a connection of our own so that
// the program's connection sees no event.
xcb_window_t clipboardOwner()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const xcb_window_t window = owner ? owner->owner : XCB_NONE;
    free(owner);
    free(atom);
    xcb_disconnect(c);
    return window;
}

// Another program puts `text` on the clipboard and keeps it there. The event
// loop does not run meanwhile: the program learns of it only when it next
// handles its events.
void anotherProgramCopies(const char* text)
{
    const xcb_window_t before = clipboardOwner();
    const std::string command = std::string("printf %s '") + text + "' | xclip -selection clipboard";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 200 && (clipboardOwner() == before || clipboardOwner() == XCB_NONE); ++i)
        QThread::msleep(10);
    ASSERT_NE(clipboardOwner(), before) << "xclip did not take the clipboard";
}

// Runs xclip to read the clipboard while the event loop runs, so that the
// program can answer when it owns the clipboard.
QByteArray paste(const QString& target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          target, QStringLiteral("-o")});
    if (!xclip.waitForStarted() || !QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
        ADD_FAILURE() << "xclip did not finish";
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return xclip.readAllStandardOutput();
}

QStringList pastedTargets()
{
    return QString::fromLatin1(paste(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QImage pastedImage(const char* format)
{
    return QImage::fromData(paste(QStringLiteral("image/") + QString::fromLatin1(format).toLower()), format);
}

// True when `pasted` shows exactly the pixels of `picture`.
::testing::AssertionResult samePixels(const QImage& pasted, const Bitmap& picture)
{
    if (pasted.size() != picture.size())
        return ::testing::AssertionFailure() << "size " << pasted.width() << "x" << pasted.height() << ", expected "
                                             << picture.width() << "x" << picture.height();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((pasted.pixel(x, y) & 0xffffff) != (picture.pixelColor(x, y) & 0xffffff))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

class ClipboardCommand : public ::testing::Test {
protected:
    void SetUp() override { format = platform::screen().pixelFormat(); }

    void copy() { Form1->SpeedButton3->click(); }
    QStringList texts() const
    {
        QStringList seen;
        for (const ModalWatcher::Box& box : watcher.boxes)
            seen.append(box.text);
        return seen;
    }

    ProgramWindows windows;
    ModalWatcher watcher;
    platform::PixelFormat format = platform::PixelFormat::Xrgb32;
};

TEST_F(ClipboardCommand, OffersThePictureAsImagesOtherProgramsPasteExactly)
{
    const Bitmap picture = patternBitmap(QSize(300, 200), format, 3);
    Form1->Image1->picture().setBitmap(picture);
    copy();

    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_EQ(watcher.boxes[0].text, Confirmation);
    EXPECT_EQ(watcher.boxes[0].caption, QString::fromUtf8(maker::Title));
    EXPECT_EQ(watcher.boxes[0].icon, int(QMessageBox::NoIcon));
    EXPECT_EQ(watcher.boxes[0].buttons, QStringList{"确定"});

    const QStringList targets = pastedTargets();
    EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.join(' ').toStdString();
    EXPECT_TRUE(samePixels(pastedImage("PNG"), picture));
    EXPECT_TRUE(samePixels(pastedImage("BMP"), picture));
}

TEST_F(ClipboardCommand, KeepsOfferingTheCopyAfterThePictureChangesAndASecondCopyReplacesIt)
{
    const Bitmap first = patternBitmap(QSize(120, 80), format, 1);
    const Bitmap second = patternBitmap(QSize(64, 48), format, 2);
    Form1->Image1->picture().setBitmap(first);
    copy();
    Form1->Image1->picture().setBitmap(second);
    EXPECT_TRUE(samePixels(pastedImage("PNG"), first));

    copy();
    EXPECT_EQ(texts(), QStringList({Confirmation, Confirmation}));
    EXPECT_TRUE(samePixels(pastedImage("PNG"), second));
    EXPECT_TRUE(pastedTargets().contains("image/png"));
}

TEST_F(ClipboardCommand, WithNoPictureOrAnEmptyOneChangesNothingAndClaimsNoSuccess)
{
    anotherProgramCopies("kept");
    QTest::qWait(50);

    copy(); // nothing captured yet
    EXPECT_EQ(Form1->Image1->picture().graphic(), nullptr) << "the picture was given a bitmap";
    Form1->Image1->picture().setBitmap(Bitmap());
    copy(); // an empty picture
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_TRUE(Form1->Image1->picture().graphic()->isEmpty());

    EXPECT_EQ(texts(), QStringList({NothingToCopy, NothingToCopy}));
    for (const ModalWatcher::Box& box : watcher.boxes)
        EXPECT_EQ(box.icon, int(QMessageBox::NoIcon));
    EXPECT_EQ(paste("UTF8_STRING"), "kept");
}

TEST_F(ClipboardCommand, WhenTheClipboardCannotBeTakenSaysSoAndTheOldContentsStay)
{
    Form1->Image1->picture().setBitmap(patternBitmap(QSize(40, 30), format, 4));
    copy();
    QTest::qWait(50);
    watcher.boxes.clear();

    // Another program takes the clipboard after the last event this program
    // saw: a claim made with that event's time comes too late, and X ignores it.
    QThread::msleep(30);
    anotherProgramCopies("old");
    copy();

    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_EQ(watcher.boxes[0].text, "无法打开剪贴板."); // the error box ends it with a full stop
    EXPECT_EQ(watcher.boxes[0].icon, int(QMessageBox::Critical));
    EXPECT_EQ(paste("UTF8_STRING"), "old");

    // Once the program has seen the other's claim, its own goes through again.
    QTest::qWait(50);
    watcher.boxes.clear();
    copy();
    EXPECT_EQ(texts(), QStringList{Confirmation});
    EXPECT_TRUE(pastedTargets().contains("image/png"));
}

} // namespace
