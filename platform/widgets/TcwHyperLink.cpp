#include "TcwHyperLink.h"

#include "application/ShellOpen.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {

const QColor clBlue(0, 0, 255);
const QColor clFuchsia(255, 0, 255);
const QColor clRed(255, 0, 0);

} // namespace

TcwHyperLink::TcwHyperLink(QWidget* parent)
    : QWidget(parent)
{
    // Where the face is missing, the sans-serif hint steers fontconfig's
    // choice; the size is kept in points converted at the screen's resolution.
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(qRound(8.0 * logicalDpiY() / 72.0));
    face.setBold(true);
    face.setUnderline(true);
    setFont(face);
    fitToCaption();
}

void TcwHyperLink::setCaption(const QString& caption)
{
    m_caption = caption;
    fitToCaption();
    update();
}

QColor TcwHyperLink::linkColor() const
{
    return m_visited ? clFuchsia : clBlue;
}

QColor TcwHyperLink::textColor() const
{
    return m_hovered ? clRed : linkColor();
}

void TcwHyperLink::fitToCaption()
{
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(m_caption) + 6, metrics.height() + 2);
}

void TcwHyperLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The face colour of dialogs, which the box around the link shows too.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(QRect(3, 1, width() - 3, height() - 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     m_caption);
}

void TcwHyperLink::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fitToCaption();
    QWidget::changeEvent(event);
}

void TcwHyperLink::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void TcwHyperLink::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void TcwHyperLink::hideEvent(QHideEvent* event)
{
    // A window closed under the pointer gets no leave event for its controls:
    // the link would come back red wherever the pointer is by then.
    m_hovered = false;
    QWidget::hideEvent(event);
}

void TcwHyperLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    openUrl(m_target); // returns at once; a failure shows nothing
    m_visited = true;
    update();
}

void TcwHyperLink::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt delivers a double click as press, release, double click, release: the
    // second press arrives only as this event, and the first press has already
    // opened the target. (QWidget's default would treat it as another press.)
}

} // namespace platform
