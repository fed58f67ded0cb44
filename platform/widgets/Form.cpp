#include "Form.h"

#include "Placement.h"
#include "session/Desktop.h"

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

void Form::SetWindowState(Qt::WindowStates state)
{
    if (isHidden())
        desktop().windows().setInitialStateHint(this, state & Qt::WindowMinimized);
    setWindowState(state);
}

void Form::showEvent(QShowEvent* event)
{
    if (m_desktopCenter && !m_placed && !event->spontaneous()) {
        m_placed = true;
        placeOnDesktopCentre();
    }
    QWidget::showEvent(event);
}

void Form::placeOnDesktopCentre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->virtualGeometry();
    if (!m_frameSize.isValid()) {
        move(desktop.topLeft() + desktopCentre(desktop.size(), frameGeometry().size()));
        return;
    }
    const QPoint frameAt = desktop.topLeft() + desktopCentre(desktop.size(), m_frameSize);
    // The window is not mapped yet: ask how wide the frame will be, so that the
    // frame, not the client area, gets the designed size and place. A window
    // manager that does not say keeps the designed client area at that place.
    const std::optional<QMargins> extents = platform::desktop().windows().frameExtentsBeforeMapping(this);
    if (!extents) {
        move(frameAt);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QMargins frame(qRound(extents->left() / ratio), qRound(extents->top() / ratio),
                         qRound(extents->right() / ratio), qRound(extents->bottom() / ratio));
    resize(m_frameSize.shrunkBy(frame));
    move(frameAt + QPoint(frame.left(), frame.top()));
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
