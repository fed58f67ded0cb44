#pragma once

#include <QDialog>

namespace platform {

// The small window shown while the desktop portal keeps the program waiting
// (its permission question open, or a portal that never answers): it says
// what the program waits for and lets the user stop waiting, with its button,
// Escape or the window's close button, each of which emits cancelled().
// It is modal, so that the rest of the program stays as the capture left it.
class PortalWaitNotice : public QDialog {
    Q_OBJECT
public:
    explicit PortalWaitNotice(QWidget* parent = nullptr);

signals:
    void cancelled();
};

} // namespace platform
