#include "uAboutBox.h"

#include "application/Application.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox()
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    platform::wire(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);
}

void TAboutBox::SpeedButton1Click(QObject*)
{
    close();
}
