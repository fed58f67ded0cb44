#pragma once

#include <QString>

namespace platform {

// The text of the default error box: the failure's own text, with a full stop
// added when its last character sorts after ".".
inline QString errorBoxText(const QString& failure)
{
    if (!failure.isEmpty() && failure.back() > QLatin1Char('.'))
        return failure + QLatin1Char('.');
    return failure;
}

} // namespace platform
