#include "Form.h"

#include "Placement.h"
#include "session/Desktop.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QHideEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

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
    belongToFrontWindow();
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

void Form::belongToFrontWindow()
{
    // Owned by the window the user works in, as a dialog is: a tiling Wayland
    // compositor then floats this window over it instead of tiling the two
    // side by side. A window shown while no other is on the screen (the
    // picker, the main window hidden) belongs to none.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (owner == this || (owner && (!owner->isVisible() || owner->isMinimized())))
        owner = nullptr;
    create();
    if (QWindow* window = windowHandle())
        window->setTransientParent(owner ? owner->window()->windowHandle() : nullptr);
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (m_modalLoop && result != mrNone)
        m_modalLoop->exit(); // seen once the current handler has returned
}

void Form::Show()
{
    // Back where it was hidden: a window manager that takes a hidden window
    // out of its frame (Mutter) leaves the client area where the frame was,
    // and Qt, told so, would show it that much higher (37 pixels under GNOME).
    if (isHidden() && m_hiddenAt && geometry().topLeft() != *m_hiddenAt && !(windowState() & Qt::WindowFullScreen))
        setGeometry(QRect(*m_hiddenAt, size()));
    show();
    raise();
    if (!(windowState() & Qt::WindowMinimized))
        activateWindow();
}

void Form::PrepareFirstShowing(const QRect& geometry)
{
    if (!isHidden() || geometry.isEmpty())
        return;
    setGeometry(geometry);
    create();
    QBackingStore* store = backingStore();
    if (!store)
        return;
    const QRect all(QPoint(0, 0), geometry.size());
    store->resize(all.size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(all, palette().window());
    }
    store->endPaint();
}

void Form::SetWindowState(Qt::WindowStates state)
{
    if (isHidden()) {
        // Qt makes the window only when it is first shown, and would then map
        // a minimised one normal: made now, so that the state goes with it.
        winId();
        desktop().windows().setInitialStateHint(this, state & Qt::WindowMinimized);
    }
    setWindowState(state);
}

void Form::showEvent(QShowEvent* event)
{
    if (!m_minimizable && !event->spontaneous())
        desktop().windows().setNoMinimizeHint(this); // before the window is mapped, where the window manager reads it
    // A window shown minimised is left where the window manager puts it: Qt
    // would take it out of the minimised state to move or size it.
    if (m_desktopCenter && !m_placed && !event->spontaneous() && !(windowState() & Qt::WindowMinimized)) {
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

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_minimizable || !isMinimized())
        return;
    // Queued: Qt is still inside the state change that minimised the window.
    QTimer::singleShot(0, this, [this] {
        if (isHidden() || !isMinimized())
            return;
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
    });
}

void Form::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        m_hiddenAt = geometry().topLeft();
    QWidget::hideEvent(event);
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
