// picture_window: a native window that fills the screen with a known picture,
// for tests that read the screen. Each of its device pixels shows one pixel of
// patternBitmap(size, Bgr24, seed) (TestPictures.h), the size being the
// window's in device pixels; after each paint it prints "painted W H", when
// the pointer comes over it "entered", and for each button press and release
// "pressed X Y" or "released X Y" (device pixels), so that tests can see the
// pointer reach a native window.
//
//   picture_window [--seed N] [--windowed]
//
// It runs on whatever platform Qt picks (wayland under a compositor) and
// draws one picture pixel per device pixel at any integer scale. Full screen
// unless --windowed: then an ordinary window, which a tiling compositor such
// as sway still gives the whole screen while it is the only one, but which
// lets other windows float above it.
#include "TestPictures.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

namespace {

class PictureWindow : public QRasterWindow {
public:
    explicit PictureWindow(uint32_t seed)
        : m_seed(seed)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatio();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_picture.size() != pixels) {
            // Opaque: the unused byte of the program's 32-bit layout would be
            // taken for alpha.
            m_picture = patternBitmap(pixels, platform::PixelFormat::Bgr24, m_seed).image().convertToFormat(QImage::Format_RGB32);
            m_picture.setDevicePixelRatio(ratio);
        }
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), m_picture);
        std::printf("painted %d %d\n", pixels.width(), pixels.height());
        std::fflush(stdout);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Enter) {
            std::printf("entered\n");
            std::fflush(stdout);
        }
        return QRasterWindow::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override { report("pressed", event); }
    void mouseReleaseEvent(QMouseEvent* event) override { report("released", event); }

private:
    void report(const char* what, const QMouseEvent* event)
    {
        const QPoint at = (event->position() * devicePixelRatio()).toPoint();
        std::printf("%s %d %d\n", what, at.x(), at.y());
        std::fflush(stdout);
    }

    uint32_t m_seed;
    QImage m_picture;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    uint32_t seed = 1;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--seed"));
    if (at > 0 && at + 1 < arguments.size())
        seed = arguments[at + 1].toUInt();
    PictureWindow window(seed);
    window.setTitle(QStringLiteral("picture_window"));
    if (arguments.contains(QStringLiteral("--windowed")))
        window.show();
    else
        window.showFullScreen();
    return application.exec();
}
