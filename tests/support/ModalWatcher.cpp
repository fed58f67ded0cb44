/*
 * A 20 ms timer looks for the active modal widget, which works even while a dialog's own event
 * loop holds up the test, since that loop still delivers timeouts.
 */
#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace {

// Whether the box's text label is wide enough for each line of its text.
bool textFits(const QMessageBox* box)
{
    const auto* label = box->findChild<const QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return false;
    const QFontMetrics metrics(label->font());
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) > label->contentsRect().width())
            return false;
    }
    // right() is the label's last pixel: a label 100 wide at x 0 gives 99 and fits a box 100 wide.
    return label->geometry().right() < box->width();
}

} // namespace

ModalWatcher::ModalWatcher()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start(20);
}

ModalWatcher::~ModalWatcher() = default;

void ModalWatcher::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The box is recorded before it is answered, as the click may close it.
        Box seen{box->windowTitle(), box->text(), int(box->icon()), {}, box->size(), textFits(box)};
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(button->text().remove(QLatin1Char('&')));
        boxes.append(seen);
        box->buttons().isEmpty() ? box->reject() : box->buttons().first()->click();
        return;
    }
    // Called again at later ticks for as long as the window stays up.
    if (onModal)
        onModal(modal);
}
