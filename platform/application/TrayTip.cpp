#include "TrayTip.h"

#include <QByteArray>
#include <QStringEncoder>

namespace platform {

QString cutToCodePageBytes(const QString& text, int maxBytes)
{
    QStringEncoder gb2312("GB2312");
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // One character at a time, a surrogate pair as one.
        const qsizetype length = (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
        const QStringView character = QStringView(text).mid(end, length);
        int width;
        if (gb2312.isValid())
            width = int(QByteArray(gb2312.encode(character)).size()); // a character GB2312 lacks counts as its substitute
        else
            width = character.at(0).unicode() < 0x80 ? 1 : 2; // a Qt without ICU: the code page's two-byte rule
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += length;
    }
    return text.left(end);
}

} // namespace platform
