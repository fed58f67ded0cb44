#pragma once

#include <QString>
#include <QStringList>

// The texts this folder's failures carry, in one place.
namespace platform::texts {

// `value`: what the environment variable `variable` holds, which names none of `known`.
inline QString unknownScreenSource(const QString& variable, const QString& value, const QStringList& known)
{
    const QString choices = known.size() < 2 ? known.join(QString())
                                             : known.mid(0, known.size() - 1).join(QStringLiteral("、")) + QStringLiteral(" 或 ") + known.last();
    const QString english = known.size() < 2 ? known.join(QString())
                                              : known.mid(0, known.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + known.last();
    return QStringLiteral("环境变量 %1 的值“%2”无法识别，应为 %3。(%1 must be %4)").arg(variable, value, choices, english);
}

} // namespace platform::texts
