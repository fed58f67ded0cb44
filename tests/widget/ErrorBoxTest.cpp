// The default error box, as the program's failures show in it.
#include "ModalWatcher.h"
#include "application/Application.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(ErrorBox, ALongTextIsWrappedInABoxThatFitsTheScreen)
{
    // Paths have no spaces to break at; the longest a path can be is 4,096 bytes.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    struct Case {
        int pathBytes;
        int widest; // the box's widest
    };
    const Case cases[] = {{300, 600}, {4096, screen.width() * 9 / 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathBytes);
        const QString path = QStringLiteral("/tmp/") + QString(c.pathBytes - 14, QLatin1Char('d')) + QStringLiteral("/shot.bmp");
        const QString text = QStringLiteral("Cannot create file ") + path;
        ModalWatcher watcher;
        Application->ShowException(platform::PlatformError(text));

        ASSERT_EQ(watcher.boxes.size(), 1);
        const ModalWatcher::Box& box = watcher.boxes[0];
        EXPECT_LE(box.size.width(), c.widest);
        EXPECT_LE(box.size.height(), screen.height() * 3 / 4);
        EXPECT_TRUE(box.textFits);
        EXPECT_EQ(QString(box.text).remove(QLatin1Char('\n')), text + QLatin1Char('.')); // only broken into lines
    }
}

TEST(ErrorBox, AShortTextStaysOnOneLine)
{
    ModalWatcher watcher;
    Application->ShowException(platform::PlatformError(QStringLiteral("Stream write error")));
    ASSERT_EQ(watcher.boxes.size(), 1);
    EXPECT_EQ(watcher.boxes[0].text, QStringLiteral("Stream write error."));
    EXPECT_TRUE(watcher.boxes[0].textFits);
}

} // namespace
