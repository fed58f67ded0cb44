#include "Unit1.h"

#include "MakerInfo.h"
#include "about/uAboutBox.h"
#include "application/Application.h"
#include "application/DisplaySync.h"
#include "picker/Unit2.h"
#include "screen/ScreenSource.h"

#include <chrono>
#include <thread>

TForm1* Form1 = nullptr;

TForm1::TForm1()
{
    setupUi(this);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1);
    StatusPanel1->setText(QString::fromUtf8(maker::Notice));
    StatusPanel2->setText(QString::fromUtf8(maker::Contact));

    platform::wire(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    platform::wire(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    platform::wire(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    platform::wire(Image1, &platform::ImageControl::mouseDown, this, &TForm1::Image1MouseDown);
    platform::wire(Image1, &platform::ImageControl::mouseMove, this, &TForm1::Image1MouseMove);
    platform::wire(Image1, &platform::ImageControl::mouseUp, this, &TForm1::Image1MouseUp);

    platform::guarded([this] { FormCreate(this); });
}

void TForm1::FormCreate(QObject*)
{
    Application->setHintColor(QColor(0, 255, 0));
}

void TForm1::CopyScreenToBmp(platform::ImageControl* Image)
{
    platform::ScreenSource& screen = platform::screen();
    // The previous grab goes first, so that its memory can take the new one:
    // one screen's worth of pixels at a time, and memory the server has
    // written before. The grab is the picture's storage from then on: no copy
    // is made. The picker's image fills its window, so it needs no size of
    // its own.
    Image->picture().setBitmap(platform::Bitmap());
    Image->picture().setBitmap(screen.grabPrimaryMonitor());
}

void TForm1::SpeedButton1Click(QObject*)
{
    // Minimised from code: the window alone, not the application.
    const platform::WindowOnScreen onScreen(this);
    setWindowState(Qt::WindowMinimized);
    hide();
    // Really off the screen, window manager's frame included, before the wait.
    onScreen.waitUntilOffScreen();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    try {
        CopyScreenToBmp(Form2->Image1);
    } catch (...) {
        // Never leave the user without a window: back in the normal state, and
        // the failure goes on to the error box.
        SetWindowState(Qt::WindowNoState);
        Show();
        throw;
    }

    if (Form2->ShowModal() == platform::mrOk)
        SetWindowState(Qt::WindowNoState); // hidden: recorded, shown by Show()
    Show();
}

void TForm1::SpeedButton4Click(QObject*)
{
    close();
}

void TForm1::SpeedButton5Click(QObject*)
{
    AboutBox->ShowModal();
}

void TForm1::Image1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    pressBand(X, Y);
    Shape1->frame(bandBounds(), *Image1, bandVisible());
}

void TForm1::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    if (moveBand(X, Y))
        Shape1->frame(bandBounds(), *Image1, true);
}

void TForm1::Image1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    const QRect cut = releaseBand();
    // A click without a drag (any button, either press of a double click)
    // leaves the main picture as it is.
    if (!cut.isEmpty())
        Image1->picture().setBitmap(Image1->canvas().cut(cut));
    Shape1->frame(cut, *Image1, false);
}
