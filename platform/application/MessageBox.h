#pragma once

#include <QMessageBox>

class QSpacerItem;
#include <QString>

namespace platform {

// The plain message box: modal, centred on the screen, titled with the
// application title, no icon, the text and one button "确定".
void ShowMessage(const QString& text);

// The program's boxes (the plain message box, the default error box): modal
// and owned by the window the user works in (so that a tiling Wayland
// compositor floats them over it rather than tiling them beside it), at least
// as wide as the window manager's caption needs, and centred on the screen by
// their outer frame, the window manager's frame included.
class ProgramBox : public QMessageBox {
public:
    ProgramBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpacerItem* m_captionRoom = nullptr; // owned by the layout
};

} // namespace platform
