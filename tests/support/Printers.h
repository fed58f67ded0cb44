#pragma once

#include <QRect>
#include <QString>
#include <ostream>

// GoogleTest's failure messages show Qt's texts as text and rectangles by their edges.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}
