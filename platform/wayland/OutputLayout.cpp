/*
 * Works out where outputs lie on the desktop, taking places from the logical layout and sizes in
 * device pixels, and picks the primary output by ever weaker matches.
 */
#include "OutputLayout.h"

namespace platform {

QRect deviceRect(const OutputInfo& output)
{
    return QRect(output.logical.topLeft(), output.pixels);
}

int choosePrimaryOutput(const QList<OutputInfo>& outputs, const QString& primaryName, const QRect& primaryGeometry)
{
    if (!primaryName.isEmpty())
        for (int i = 0; i < outputs.size(); ++i)
            if (outputs[i].name == primaryName)
                return i;
    if (!primaryGeometry.isEmpty()) {
        // All outputs are tried for an exact match first; otherwise an earlier output that
        // overlaps the right one could win merely by holding its corner.
        for (int i = 0; i < outputs.size(); ++i)
            if (outputs[i].logical == primaryGeometry)
                return i;
        for (int i = 0; i < outputs.size(); ++i)
            if (outputs[i].logical.contains(primaryGeometry.topLeft()))
                return i;
    }
    for (int i = 0; i < outputs.size(); ++i)
        if (outputs[i].logical.topLeft() == QPoint(0, 0))
            return i;
    return outputs.isEmpty() ? -1 : 0;
}

QRect desktopRect(const QList<OutputInfo>& outputs)
{
    QRect all;
    for (const OutputInfo& output : outputs)
        all |= deviceRect(output);
    return all;
}

} // namespace platform
