#include "WrappedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

namespace platform {

namespace {

// Where QTextLayout ends each line of `paragraph` at `width`.
QList<int> lineEnds(const QString& paragraph, const QFont& font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    QList<int> ends;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ends.append(line.textStart() + line.textLength());
    }
    layout.endLayout();
    return ends;
}

// How far `paragraph` reaches on its last line at `width`.
qreal lastLineReach(const QString& paragraph, const QFont& font, int width)
{
    const QList<int> ends = lineEnds(paragraph, font, width);
    const int start = ends.size() > 1 ? ends[ends.size() - 2] : 0;
    return QFontMetricsF(font).horizontalAdvance(paragraph.mid(start).trimmed());
}

bool opens(QChar c) { return c == QLatin1Char('(') || c == QChar(0xff08); }
bool closes(QChar c) { return c == QLatin1Char(')') || c == QChar(0xff09); }

// The bracketed parts of `text`, outermost only, each as first and last index.
QList<QPair<int, int>> bracketedParts(const QString& text)
{
    QList<QPair<int, int>> parts;
    for (int open = 0; open < text.size(); ++open) {
        if (!opens(text[open]))
            continue;
        int depth = 0;
        int close = open;
        for (; close < text.size(); ++close) {
            depth += opens(text[close]) ? 1 : closes(text[close]) ? -1 : 0;
            if (depth == 0)
                break;
        }
        parts.append({open, qMin(close, int(text.size()) - 1)});
        open = close;
    }
    return parts;
}

// `paragraph` cut before each bracketed part that would be split at `width`
// although it fits on a line of its own.
QStringList bracketsKeptTogether(const QString& paragraph, const QFont& font, int width)
{
    QStringList pieces;
    const QFontMetricsF metrics(font);
    int pieceStart = 0;
    for (const auto& [open, close] : bracketedParts(paragraph)) {
        const qreal group = metrics.horizontalAdvance(paragraph.mid(open, close - open + 1));
        const QString before = paragraph.mid(pieceStart, open - pieceStart);
        if (!before.trimmed().isEmpty() && group <= width && lastLineReach(before, font, width) + group > width) {
            pieces.append(before);
            pieceStart = open;
        }
    }
    pieces.append(paragraph.mid(pieceStart));
    return pieces;
}

// `piece` in lines: as few as `width` allows, each as short as that number
// of lines allows (the narrowest width that needs no more lines), but never
// narrower than a bracketed part that fits whole.
QStringList evenLines(const QString& piece, const QFont& font, int width)
{
    const int count = lineEnds(piece, font, width).size();
    int narrowest = width;
    if (count > 1) {
        int low = width / 2;
        const QFontMetricsF metrics(font);
        for (const auto& [open, close] : bracketedParts(piece)) {
            const int group = qCeil(metrics.horizontalAdvance(piece.mid(open, close - open + 1)));
            if (group <= width)
                low = qMax(low, group);
        }
        int high = width;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (lineEnds(piece, font, middle).size() <= count)
                high = middle;
            else
                low = middle + 1;
        }
        narrowest = high;
    }
    QStringList lines;
    int start = 0;
    for (int end : lineEnds(piece, font, narrowest)) {
        lines.append(piece.mid(start, end - start));
        start = end;
    }
    return lines;
}

// The room a text has in a box on the primary screen: the wider the text,
// the wider the box, up to three quarters of the screen, so that a long text
// needs no more than half the screen's height.
int messageTextWidth(const QString& text, const QFont& font)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 480;
    const QSize room = screen->availableGeometry().size();
    const QFontMetrics metrics(font);
    const qint64 area = qint64(metrics.horizontalAdvance(text)) * metrics.lineSpacing();
    const int needed = int(area / qMax(1, room.height() / 2));
    return qMax(qMin(480, room.width() / 2), qMin(needed, room.width() * 3 / 4));
}

} // namespace

QString wrappedToWidth(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines.append(paragraph);
            continue;
        }
        for (const QString& piece : bracketsKeptTogether(paragraph, font, width))
            lines.append(evenLines(piece, font, width));
    }
    return lines.join(QLatin1Char('\n'));
}

void setWrappedText(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFont font = label ? label->font() : box.font();
    int width = messageTextWidth(text, font);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A box never grows past this (Qt's own rule); the icon and the
        // margins take their share of it.
        const QSize room = screen->availableGeometry().size();
        const int boxLimit = room.width() <= 1024 ? room.width() : qMin(room.width() - 480, 1000);
        box.setText(QStringLiteral("x"));
        const int besideText = box.sizeHint().width() - (label ? label->sizeHint().width() : 0);
        width = qMax(1, qMin(width, boxLimit - besideText));
    }
    const QString wrapped = wrappedToWidth(text, font, width);
    box.setText(wrapped);
    if (label) {
        int widest = 0;
        const QFontMetrics metrics(font);
        for (const QString& line : wrapped.split(QLatin1Char('\n')))
            widest = qMax(widest, metrics.horizontalAdvance(line));
        label->setMinimumWidth(widest);
    }
}

} // namespace platform
