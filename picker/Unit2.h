#pragma once

#include "SelectionBand.h"
#include "ui_Unit2.h"
#include "widgets/Form.h"

class BandDrag;

namespace platform {
class Picture;
}

// The region picker: the frozen screen shown over the whole primary monitor,
// a band dragged over it, and the band's pixels made the main picture on release.
// It writes the main picture through the reference it is given; it knows no
// other window.
class TForm2 : public platform::Form, public Ui::TForm2, protected SelectionBand {
    Q_OBJECT
public:
    explicit TForm2(platform::Picture& mainPicture);

    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    using SelectionBand::x1;
    using SelectionBand::x2;
    using SelectionBand::y1;
    using SelectionBand::y2;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    platform::Picture& m_mainPicture;
    BandDrag* m_bandDrag = nullptr;
    // A press on the image since the picker showed: a release takes a band
    // only after one (a button held since before the picker showed, released
    // over it, takes nothing).
    bool m_pressedHere = false;
};

extern TForm2* Form2;
