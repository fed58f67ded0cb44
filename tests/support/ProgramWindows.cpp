#include "ProgramWindows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "application/Application.h"
#include "uAboutBox.h"

#include <QTest>
#include <QTimer>

ProgramWindows::ProgramWindows()
{
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox);
    Application->CreateForm(Form2, Form1->Image1->picture());
}

ProgramWindows::~ProgramWindows()
{
    // The main window's minimise hook points into the window going now.
    Application->OnMinimize = nullptr;
    delete Form2;
    delete AboutBox;
    delete Form1;
    Form2 = nullptr;
    AboutBox = nullptr;
    Form1 = nullptr;
}

void ProgramWindows::capture(const std::function<void()>& inPicker)
{
    static int captures = 0;
    const int thisCapture = ++captures;
    QTimer::singleShot(0, [inPicker, thisCapture] {
        if (QTest::qWaitForWindowExposed(Form2))
            inPicker();
        // A safety net: a picker nobody ends would hang the test.
        QTimer::singleShot(5000, [thisCapture] {
            if (thisCapture == captures && Form2 && Form2->isVisible())
                Form2->close();
        });
    });
    Form1->SpeedButton1->click();
}
