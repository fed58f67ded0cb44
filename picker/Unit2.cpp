#include "Unit2.h"

#include "BandDrag.h"
#include "application/Application.h"
#include "graphics/Picture.h"
#include "screen/ScreenSource.h"
#include "widgets/MonitorScreen.h"

#include <QScreen>
#include <QShowEvent>
#include <utility>

TForm2* Form2 = nullptr;

TForm2::TForm2(platform::Picture& mainPicture)
    : m_mainPicture(mainPicture)
{
    setupUi(this);
    // Borderless, above everything, over the whole primary monitor.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setMinimizable(false); // hidden under everything, it would leave the program dead
    m_bandDrag = new BandDrag(*this, *Image1, *Shape1, this);
    platform::wire(Image1, &platform::ImageControl::mouseDown, this, &TForm2::Image1MouseDown);
    platform::wire(Image1, &platform::ImageControl::mouseMove, this, &TForm2::Image1MouseMove);
    platform::wire(Image1, &platform::ImageControl::mouseUp, this, &TForm2::Image1MouseUp);
    // The first capture should not wait for the memory this window needs to
    // cover the whole monitor: it is made once the main window is up.
    Application->AfterMainFormShown(this, [this] {
        if (QScreen* monitor = platform::screenOfMonitor(platform::screen().primaryMonitor()))
            PrepareFirstShowing(monitor->geometry());
    });
}

void TForm2::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        // Over the monitor the frozen screen was taken from, so that each of its
        // pixels lies on the screen pixel it came from.
        const QRect primary = platform::screen().primaryMonitor();
        if (QScreen* monitor = platform::screenOfMonitor(primary)) {
            setScreen(monitor);
            // Where the compositor scales this window on its way to the
            // screen, the frozen screen is drawn to that scale, so that it
            // still lies where the screen was.
            const platform::Bitmap* frozen = Image1->picture().graphic();
            const platform::MonitorCover cover =
                platform::coverMonitor(monitor->geometry(), monitor->devicePixelRatio(), primary.size(),
                                       frozen ? frozen->size() : QSize());
            setGeometry(cover.window);
            Image1->setPictureScale(cover.pictureScale);
        }
        setWindowState(Qt::WindowFullScreen);
        m_pressedHere = false;
    }
    platform::Form::showEvent(event);
}

void TForm2::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    Label1->hide();
    m_pressedHere = true;
    m_bandDrag->press(X, Y);
}

void TForm2::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    m_bandDrag->move(X, Y);
}

void TForm2::Image1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (!std::exchange(m_pressedHere, false))
        return;
    // A click without a drag takes nothing: the main picture stays as it was.
    m_bandDrag->release([this](const QRect& cut) { m_mainPicture.setBitmap(Image1->canvas().cut(cut)); });
    setModalResult(platform::mrOk);
}
