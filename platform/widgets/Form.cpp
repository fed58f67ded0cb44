#include "Form.h"

#include "Placement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

Form::Form(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
}

Form::~Form()
{
    if (m_modalLoop)
        m_modalLoop->exit();
}

int Form::ShowModal()
{
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    m_modalLoop = &loop;
    if (m_modalResult == mrNone)
        loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return m_modalResult == mrNone ? int(mrCancel) : m_modalResult;
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (m_modalLoop && result != mrNone)
        m_modalLoop->exit(); // seen once the current handler has returned
}

void Form::Show()
{
    show();
    raise();
    if (!(windowState() & Qt::WindowMinimized))
        activateWindow();
}

void Form::showEvent(QShowEvent* event)
{
    if (m_desktopCenter && !m_placed && !event->spontaneous()) {
        m_placed = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QSize frame = m_frameSize.isValid() ? m_frameSize : frameGeometry().size();
            const QRect desktop = screen->virtualGeometry();
            move(desktop.topLeft() + desktopCentre(desktop.size(), frame));
        }
    }
    QWidget::showEvent(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    if (m_modalLoop) {
        // Closing a modal window answers "cancel"; ShowModal hides it.
        event->ignore();
        setModalResult(mrCancel);
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace platform
