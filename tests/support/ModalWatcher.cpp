#include "ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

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
        Box seen{box->windowTitle(), box->text(), int(box->icon()), {}};
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(button->text().remove(QLatin1Char('&')));
        boxes.append(seen);
        box->buttons().isEmpty() ? box->reject() : box->buttons().first()->click();
        return;
    }
    if (onModal)
        onModal(modal);
}
