#pragma once

#include <QWidget>
#include <optional>

class QEventLoop;

namespace platform {

// What a modal window hands back when it closes.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The base of the program's windows: a top-level widget that can run modally
// until its modal result is set, that may centre itself on the desktop the first
// time it is shown, and that ends the program when it is the main window and closes.
class Form : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool desktopCenter READ desktopCenter WRITE setDesktopCenter)
    Q_PROPERTY(QSize designedFrameSize READ designedFrameSize WRITE setDesignedFrameSize)
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the window modally and returns its modal result once it is set
    // (mrCancel when the window is closed any other way). The window is hidden again.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result);

    // Shows the window in the state it records and brings it to the front.
    void Show();

    // Makes the hidden window's native window and its backing store for
    // `geometry` now and writes the whole store once, so that its first
    // showing there paints into memory that is ready: for a window over a
    // 3840 x 2160 screen, 33 MB that the system would otherwise hand out page
    // by page during the first paint. The store stays, as it does once the
    // window has been shown.
    void PrepareFirstShowing(const QRect& geometry);

    // Sets the window state. A hidden window records it and shows in it at the
    // next Show.
    void SetWindowState(Qt::WindowStates state);

    // Centre on the virtual desktop at the first showing. With a designed frame
    // size, the window's outer frame gets that size and is what is centred; the
    // client area is what the frame leaves. A Wayland compositor places a
    // client's windows itself and tells no client its frame: there the window
    // asks for the designed frame size as its own and the compositor places it.
    bool desktopCenter() const { return m_desktopCenter; }
    // A window that must never be minimised (a full-screen one without a
    // frame, with nothing to bring it back): the window manager is told it
    // offers no minimise, and should it minimise the window all the same,
    // the window comes straight back.
    void setMinimizable(bool on) { m_minimizable = on; }
    void setDesktopCenter(bool on) { m_desktopCenter = on; }
    QSize designedFrameSize() const { return m_frameSize; }
    void setDesignedFrameSize(QSize size) { m_frameSize = size; }

signals:
    // The window was closed for good (not a modal window answering "cancel").
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeOnDesktopCentre();
    void belongToFrontWindow();
    int m_modalResult = mrNone;
    QEventLoop* m_modalLoop = nullptr;
    bool m_desktopCenter = false;
    bool m_placed = false;
    bool m_minimizable = true;
    QSize m_frameSize;
    // Where the client area was when the window was last hidden.
    std::optional<QPoint> m_hiddenAt;
};

} // namespace platform
