#pragma once

#include "ui_uAboutBox.h"
#include "widgets/Form.h"

// The About box: the maker's logo, notice and contact links, shown modally.
// Its layout and settings are in its form description; the maker's texts and
// addresses come from the maker's data.
class TAboutBox : public platform::Form, public Ui::TAboutBox {
    Q_OBJECT
public:
    TAboutBox();

    void SpeedButton1Click(QObject* Sender);
};

extern TAboutBox* AboutBox;
