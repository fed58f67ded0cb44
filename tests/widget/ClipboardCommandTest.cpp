#include "ModalWatcher.h"
#include "ProgramWindows.h"
#include "TestPictures.h"
#include "Unit1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

// The clipboard command on a platform that keeps the clipboard in the process
// (the X clipboard, read by other programs, is tested on Xvfb).

namespace {

TEST(ClipboardCommandInProcess, CopiesThePictureAndConfirms)
{
    ProgramWindows windows;
    const QImage pixels = patternBitmap(QSize(30, 20)).image();
    Form1->Image1->picture().setBitmap(platform::Bitmap::adopt(pixels, platform::PixelFormat::Xrgb32));

    ModalWatcher watcher;
    Form1->SpeedButton3->click();
    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_EQ(watcher.boxes[0].text, QStringLiteral("已成功复制到剪帖板！"));
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), pixels);
}

} // namespace
