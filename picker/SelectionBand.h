#pragma once

#include <QRect>

// The selection band, without a window: a press anchors it, moves stretch it
// between the anchor and the pointer whichever way the drag goes, and a release
// ends it with the rectangle to cut. Windows that own a band inherit it, so its
// fields x1, y1, x2, y2 are theirs; BandDrag wires it to their image control.
class SelectionBand {
public:
    // After a press: x1, y1 is the anchor. After a release: the band's left and
    // top edges, x2, y2 its exclusive right and bottom edges.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    // Anchors a new band of zero size at the press point and shows it.
    void pressBand(int X, int Y);

    // Spans the band between the anchor and the pointer; the one with the
    // larger coordinate lies just outside it. Returns false, and changes
    // nothing, while no band is shown.
    bool moveBand(int X, int Y);

    // Hides the band; x1..y2 become its edges, returned as the rectangle to cut.
    QRect releaseBand();

    const QRect& bandBounds() const { return m_bounds; }
    bool bandVisible() const { return m_visible; }

private:
    QRect m_bounds;
    bool m_visible = false;
};
