#pragma once

#include "SelectionBand.h"
#include "ui_Unit1.h"
#include "widgets/Form.h"

class BandDrag;

namespace platform {
class ImageControl;
class TaskbarIcon;
}

// The main window: the command bar, the main picture (Image1's picture, the one
// piece of state the commands share) and the status bar.
class TForm1 : public platform::Form, public Ui::TForm1, protected SelectionBand {
    Q_OBJECT
public:
    TForm1();

    // The action by which another start of the program, or the desktop's
    // menu, asks for the capture command.
    static constexpr char CaptureAction[] = "capture";

    // Copies the primary monitor, pixel for pixel, into `Image`'s picture.
    void CopyScreenToBmp(platform::ImageControl* Image);

    void FormCreate(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SpeedButton3Click(QObject* Sender);

    // The tray: show the main window, hide it to the tray (minimise it where no
    // tray host is there), open the maker's site.
    void N1Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void N3Click(QObject* Sender);
    // The tray host went away: a window hidden to the tray comes back, as
    // nothing else could bring it back.
    void antTaskbarIcon1HostLost(QObject* Sender);

    // Requests from outside the window: another start of the program, the
    // desktop's menu or shortcut. The window back in front; the capture
    // command, wherever the window is.
    void ApplicationActivate(QObject* Sender);
    void ApplicationCapture(QObject* Sender);

    // In the tray from the window's creation to its destruction; its menu is
    // PopupMenu1, also the context menu of Image1.
    platform::TaskbarIcon* antTaskbarIcon1 = nullptr;

    using SelectionBand::x1;
    using SelectionBand::x2;
    using SelectionBand::y1;
    using SelectionBand::y2;

private:
    BandDrag* m_bandDrag = nullptr;
};

extern TForm1* Form1;
