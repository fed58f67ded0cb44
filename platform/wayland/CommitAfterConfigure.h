#pragma once

#include <QObject>

namespace platform {

// On Qt's wayland platform (6.4), a window that acknowledges a configure
// without a change of size commits nothing until it next paints. A tiling
// compositor such as sway sends a shown window a second configure (its tiled
// or full-screen state, activated) and holds the whole change of layout until
// that window commits, or for 200 ms: the window appears that much later.
// This filter repaints one pixel of a top-level window when it is activated,
// which is part of that configure, so that a commit follows at once.
class CommitAfterConfigure : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
