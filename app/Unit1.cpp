#include "Unit1.h"

#include "BandDrag.h"
#include "MakerInfo.h"
#include "SaveFormat.h"
#include "TrayState.h"
#include "Unit2.h"
#include "application/Application.h"
#include "application/Clipboard.h"
#include "application/MessageBox.h"
#include "application/ShellOpen.h"
#include "application/TaskbarIcon.h"
#include "graphics/JpegImage.h"
#include "screen/ScreenSource.h"
#include "screen/WindowOnScreen.h"
#include "session/Desktop.h"
#include "uAboutBox.h"

#include <chrono>
#include <thread>

TForm1* Form1 = nullptr;

TForm1::TForm1()
{
    setupUi(this);
    setWindowTitle(QString::fromUtf8(maker::Title));
    N3->setText(QString::fromUtf8(maker::SiteEntry));
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1);
    StatusPanel1->setText(QString::fromUtf8(maker::Notice));
    StatusPanel2->setText(QString::fromUtf8(maker::Contact));

    platform::wire(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    platform::wire(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    platform::wire(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    platform::wire(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    m_bandDrag = new BandDrag(*this, *Image1, *Shape1, this);
    platform::wire(Image1, &platform::ImageControl::mouseDown, this, &TForm1::Image1MouseDown);
    platform::wire(Image1, &platform::ImageControl::mouseMove, this, &TForm1::Image1MouseMove);
    platform::wire(Image1, &platform::ImageControl::mouseUp, this, &TForm1::Image1MouseUp);
    platform::wire(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);

    // The tray icon shows the window's own icon and caption as its tip.
    antTaskbarIcon1 = new platform::TaskbarIcon(this);
    antTaskbarIcon1->setIcon(windowIcon());
    antTaskbarIcon1->setHint(windowTitle());
    antTaskbarIcon1->setPopupMenu(PopupMenu1);
    antTaskbarIcon1->setVisible(true);
    Image1->setPopupMenu(PopupMenu1);
    platform::wire(antTaskbarIcon1, &platform::TaskbarIcon::click, this, &TForm1::N1Click);
    platform::wire(antTaskbarIcon1, &platform::TaskbarIcon::hostLost, this, &TForm1::antTaskbarIcon1HostLost);
    platform::wire(N1, &QAction::triggered, this, &TForm1::N1Click);
    platform::wire(N2, &QAction::triggered, this, &TForm1::N2Click);
    platform::wire(N3, &QAction::triggered, this, &TForm1::N3Click);

    platform::guarded([this] { FormCreate(this); });
}

void TForm1::FormCreate(QObject*)
{
    Application->OnMinimize = [this](QObject* Sender) { N2Click(Sender); };
    Application->setHintColor(QColor(0, 255, 0));
    Application->OnActivate = [this](QObject* Sender) { ApplicationActivate(Sender); };
    // The capture is also offered as the desktop's shortcut, on Print.
    Application->setAction(QString::fromLatin1(CaptureAction), [this](QObject* Sender) { ApplicationCapture(Sender); },
                           {SpeedButton1->text(), QStringLiteral("Print")});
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
    // The windows that were under this one repaint meanwhile. The first grab's
    // memory is made ready within the wait, which is 100 ms either way.
    const auto waited = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    platform::screen().prepareFirstGrab();
    std::this_thread::sleep_until(waited);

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

void TForm1::SpeedButton2Click(QObject*)
{
    // Read directly: the bitmap accessor would create an empty picture. An
    // empty one is treated alike, so that no zero-byte file is ever written.
    const platform::Bitmap* graphic = Image1->picture().graphic();
    if (!graphic || graphic->isEmpty())
        return;
    if (!SavePictureDialog1->Execute())
        return;

    const QString name = SavePictureDialog1->FileName();
    switch (saveFormatFor(name.toUtf8().toStdString())) {
    case SaveFormat::Bmp:
        Image1->picture().SaveToFile(name);
        break;
    case SaveFormat::Jpeg: {
        platform::TJPEGImage jpeg;
        jpeg.Assign(Image1->picture().bitmap());
        jpeg.SaveToFile(name);
        break;
    }
    case SaveFormat::Unsupported:
        platform::ShowMessage(QStringLiteral("对不起，暂时不支持其它格式!"));
        break;
    }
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
    m_bandDrag->press(X, Y);
}

void TForm1::Image1MouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    m_bandDrag->move(X, Y);
}

void TForm1::Image1MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    // The main picture becomes the band's part of itself. A click without a
    // drag (any button, either press of a double click) leaves it as it is.
    m_bandDrag->release([this](const QRect& cut) { Image1->picture().setBitmap(Image1->canvas().cut(cut)); });
}

void TForm1::SpeedButton3Click(QObject*)
{
    // The graphic is read as it is: the picture's bitmap accessor would give a
    // picture that holds nothing an empty bitmap, and an empty picture has
    // nothing to paste. Either way the clipboard keeps what it holds.
    const platform::Bitmap* picture = Image1->picture().graphic();
    if (!picture || picture->isEmpty()) {
        platform::ShowMessage(QStringLiteral("没有可复制的图片，请先抓取屏幕。"));
        return;
    }
    platform::clipboard().Assign(*picture);
    platform::ShowMessage(QStringLiteral("已成功复制到剪帖板！"));
}

void TForm1::N1Click(QObject*)
{
    N2->setEnabled(TrayState::n2Enabled(TrayState::Shown));
    N1->setEnabled(TrayState::n1Enabled(TrayState::Shown));
    // On X the main window is itself the program's taskbar entry: the entry
    // comes back as the window does.
    Application->Restore();
    setVisible(true);
}

void TForm1::N2Click(QObject*)
{
    // With no tray to show the icon, a hidden window could never be brought
    // back: it is minimised to its taskbar entry instead, and the menu stays as
    // it is for a window on the screen. Once a tray is there, hiding works again.
    if (!platform::desktop().trayHostIsThere()) {
        SetWindowState(windowState() | Qt::WindowMinimized);
        show();
        return;
    }
    N2->setEnabled(TrayState::n2Enabled(TrayState::InTheTray));
    N1->setEnabled(TrayState::n1Enabled(TrayState::InTheTray));
    // Hiding the window takes its taskbar entry away with it.
    setVisible(false);
}

void TForm1::N3Click(QObject*)
{
    platform::openUrl(QString::fromUtf8(maker::MainUrl));
}

void TForm1::ApplicationActivate(QObject* Sender)
{
    // As the tray's "显示主窗口" does, and raised above the user's other windows.
    N1Click(Sender);
    Application->BringToFront();
}

void TForm1::ApplicationCapture(QObject* Sender)
{
    // In the tray, the window leaves it: the capture brings the window back,
    // and the tray menu is to say so.
    if (N1->isEnabled()) {
        N2->setEnabled(TrayState::n2Enabled(TrayState::Shown));
        N1->setEnabled(TrayState::n1Enabled(TrayState::Shown));
        Application->Unminimize();
    }
    SpeedButton1Click(Sender);
}

void TForm1::antTaskbarIcon1HostLost(QObject* Sender)
{
    // In the tray, the icon was the only way back to the window. (Hidden by
    // the capture command, the window comes back when the picker closes.)
    if (isHidden() && N1->isEnabled())
        N1Click(Sender);
}
