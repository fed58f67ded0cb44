#pragma once

#include <QString>

// What the program answers a peer on the session bus that asks for what it
// does not do.
namespace platform::texts {

inline QString unknownAction(const QString& name)
{
    return QStringLiteral("Unknown action \"%1\"").arg(name.left(100));
}

inline QString actionTakesNoParameter(const QString& name)
{
    return QStringLiteral("The action \"%1\" takes no parameter").arg(name.left(100));
}

inline QString opensNoFiles()
{
    return QStringLiteral("This program opens no files");
}

} // namespace platform::texts
