#include "ProgramWindows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "application/Application.h"
#include "uAboutBox.h"

#include <QTimer>
#include <QWindow>

ProgramWindows::ProgramWindows()
{
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox);
    Application->CreateForm(Form2, Form1->Image1->picture());
}

ProgramWindows::~ProgramWindows()
{
    // The main window's hooks point into the window going now.
    Application->OnMinimize = nullptr;
    Application->OnActivate = nullptr;
    Application->setAction(QString::fromLatin1(TForm1::CaptureAction), nullptr);
    delete Form2;
    delete AboutBox;
    delete Form1;
    Form2 = nullptr;
    AboutBox = nullptr;
    Form1 = nullptr;
}

void ProgramWindows::capture(const std::function<void()>& inPicker)
{
    const auto watch = whenPickerShows(inPicker);
    Form1->SpeedButton1->click();
}

std::unique_ptr<QObject> ProgramWindows::whenPickerShows(const std::function<void()>& inPicker)
{
    static int captures = 0;
    const int thisCapture = ++captures;
    // The picker is looked for now and then rather than waited for: the
    // capture may handle events of its own before it shows the picker (on
    // Wayland, while the main window leaves the screen), and a wait begun
    // then would hold the capture up.
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, [timer = poll.get(), inPicker, thisCapture] {
        const QWindow* shown = Form2 && Form2->isVisible() ? Form2->windowHandle() : nullptr;
        if (!shown || !shown->isExposed())
            return;
        timer->stop();
        inPicker();
        // A safety net: a picker nobody ends would hang the test.
        QTimer::singleShot(5000, [thisCapture] {
            if (thisCapture == captures && Form2 && Form2->isVisible())
                Form2->close();
        });
    });
    poll->start(10);
    return poll;
}
