// The default error box, as the program's failures show in it.
#include "ModalWatcher.h"
#include "application/Application.h"
#include "application/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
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

// Chinese with the technical detail in brackets, as the platform's failures
// read, in the error box and in the plain message box: each line as the text
// was broken (the box breaks none again), the detail whole on one line, and
// no line left with a word or two.
TEST(ErrorBox, AMixedChineseAndLatinTextBreaksEvenlyAndKeepsItsDetailTogether)
{
    const QString detail = QStringLiteral("(Screenshot portal: no answer within 20 s)");
    const QString command = QStringLiteral("flatpak permission-set screenshot screenshot \"\" yes");
    const struct {
        QString text;
        QStringList whole; // each on one line
    } texts[] = {
        {QStringLiteral("桌面的截屏服务没有及时回应，屏幕没有截取。") + detail, {detail}},
        {QStringLiteral("桌面没有允许截屏，屏幕没有截取。如果曾在桌面的询问中选择了“拒绝”，桌面会一直记住这个选择；"
                        "要重新允许截屏，请在终端中运行：\n")
             + command + QLatin1Char('\n') + detail,
         {command, detail}},
        {QStringLiteral("The desktop's screenshot service did not answer in time, and the screen was not captured. ") + detail, {detail}},
    };
    const std::pair<const char*, std::function<void(const QString&)>> boxes[] = {
        {"error box", [](const QString& text) { Application->ShowException(platform::PlatformError(text)); }},
        {"message box", [](const QString& text) { platform::ShowMessage(text); }},
    };
    for (const auto& [which, show] : boxes) {
        for (const auto& [text, whole] : texts) {
            SCOPED_TRACE(which);
            SCOPED_TRACE(qPrintable(text));
            ModalWatcher watcher;
            show(text);
            ASSERT_EQ(watcher.boxes.size(), 1);
            const QString shown = watcher.boxes[0].text;
            EXPECT_TRUE(watcher.boxes[0].textFits) << qPrintable(shown);
            const QStringList lines = shown.split(QLatin1Char('\n'));
            EXPECT_GT(lines.size(), 1) << "a text this long fits no line";
            for (const QString& part : whole)
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); }))
                    << qPrintable(part) << " is split in\n" << qPrintable(shown);
            const QFontMetrics metrics(QApplication::font("QMessageBox"));
            int widest = 0;
            for (const QString& line : lines)
                widest = qMax(widest, metrics.horizontalAdvance(line));
            for (const QString& line : lines)
                EXPECT_GE(metrics.horizontalAdvance(line.trimmed()), widest / 3) << "a short line: " << qPrintable(line) << "\nin\n" << qPrintable(shown);
        }
    }
}

} // namespace
