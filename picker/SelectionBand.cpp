/*
 * Press, move and release share m_bounds, which keeps the last rectangle until the next press.
 */
#include "SelectionBand.h"

#include <cstdlib>

void SelectionBand::pressBand(int X, int Y)
{
    x1 = X;
    y1 = Y;
    m_bounds = QRect(X, Y, 0, 0);
    m_visible = true;
}

bool SelectionBand::moveBand(int X, int Y)
{
    if (!m_visible)
        return false;
    // Anchor 50, pointer 20: left 20, width 30, so release sets x2 to 50.
    m_bounds = QRect(X < x1 ? X : x1, Y < y1 ? Y : y1, std::abs(X - x1), std::abs(Y - y1));
    return true;
}

QRect SelectionBand::releaseBand()
{
    x1 = m_bounds.x();
    y1 = m_bounds.y();
    x2 = m_bounds.x() + m_bounds.width();
    y2 = m_bounds.y() + m_bounds.height();
    m_visible = false;
    return m_bounds;
}
