#pragma once

#include "core/PlatformError.h"

#include <QColor>
#include <QLocale>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QApplication;
class QTemporaryDir;
class QWidget;

namespace platform {

class Form;

// How the program was asked to show its main window at start: on X a launcher
// passes the toolkit options -iconic (start minimised) or -maximized.
enum class StartupShow { Normal, Minimized, Maximized };

// What the program tells the application object about itself at start-up.
struct ProgramInfo {
    // The program's name (in the platform's own messages, and Qt's application
    // name), its maker and its version: the record desktop tools read.
    QString product;
    QString maker;
    QString version;
    // The desktop's id for the program (its desktop entry's name, without
    // ".desktop"): what desktops match its windows by, and the name of its
    // folder of per-user state.
    QString id;
    // The interface font: a face, the faces that stand in for it on a system
    // that lacks it, its size in pixels.
    QString fontFace;
    QStringList fontStandIns;
    int fontPixelSize = 0;
    // The language of Qt's own texts (the file dialog, the standard buttons)
    // and of the dates and names Qt's widgets show.
    QLocale language;
    // The environment variable that forces the way the screen is read (for
    // diagnosis); empty: none does.
    QString screenSourceVariable;
};

// The application object: its title, its windows and its event loop, the hint
// colour of every tool tip, the minimise hook, and the default error box that
// reports a failure inside an event handler and lets the loop go on.
class Application : public QObject {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Takes the program's name, font and language, and refuses a display the
    // program cannot paint on (PlatformError); call once, before the first window.
    void Initialize(const ProgramInfo& program);

    QString Title() const { return m_title; }
    void setTitle(const QString& title);

    // Every pop-up hint shows on this colour, from now on.
    void setHintColor(const QColor& colour);
    QColor HintColor() const { return m_hintColor; }
    // The hint colours of the desktop, from before the program set its own:
    // for tips the desktop would draw itself (the tray icon's).
    QPalette systemHintPalette() const;

    // Creates a window of type T and stores it in `ref`. The first window
    // created this way is the main window: closing it ends the program.
    template <typename T, typename... Args>
    void CreateForm(T*& ref, Args&&... args)
    {
        ref = new T(std::forward<Args>(args)...);
        adopt(ref);
    }
    Form* MainForm() const { return m_mainForm; }

    // Shows the main window as asked at start and runs the event loop until the
    // main window closes; then destroys the windows, the last created first,
    // and leaves a picture the program put on the clipboard to a keeper where
    // no clipboard manager takes it over (ClipboardKeeper.h).
    int Run();
    void Terminate();

    // Raised when the user minimises the application (bound by the main window).
    std::function<void(QObject* sender)> OnMinimize;

    // The application's minimise. The user minimising the main window through
    // the window manager (minimise box, window menu, keyboard, taskbar) comes
    // here; the program setting the window's state from code does not. Does
    // nothing while the application is minimised already; otherwise raises
    // OnMinimize.
    void Minimize();
    bool isMinimized() const { return m_minimized; }

    // Does nothing unless the application or its main window is minimised.
    // Otherwise the main window comes back shown, no longer minimised
    // (maximised if it was), active, with the keyboard focus on the control
    // that had it.
    void Restore();

    // Raises the window the user works in (a modal window that is open, else
    // the main window) and makes it active, if it is on the screen.
    void BringToFront();

    // Shows `failure` in the default error box: its text, the title as caption,
    // an error icon and an OK button. A long text is wrapped to a box of a
    // sensible width.
    void ShowException(const std::exception& failure);

    // The report of a failure before the event loop runs, when there may be no
    // window to show it in: its text on standard error.
    void ReportStartupFailure(const std::exception& failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(Form* form);
    void deleteForms();

    QStringList m_arguments; // the command line as the program got it
    std::unique_ptr<QApplication> m_qt;
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    QList<Form*> m_forms;
    Form* m_mainForm = nullptr;
    QString m_title;
    QColor m_hintColor;
    std::optional<QPalette> m_systemHintPalette;
    StartupShow m_startupShow = StartupShow::Normal;
    bool m_minimized = false;
    bool m_seenOnScreen = false; // exposed since the program last hid it or changed its state
};

// Runs an event handler; a failure inside it ends the handler and is shown in
// the default error box.
template <typename Handler>
void guarded(Handler&& handler);

} // namespace platform

// The program's one application object.
extern platform::Application* Application;

namespace platform {

template <typename Handler>
void guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& failure) {
        if (::Application)
            ::Application->ShowException(failure);
    }
}

// Binds `signal` of `sender` to the window's handler `method(Sender, args...)`,
// guarded by the default error box. A handler without parameters after the
// sender is bound to a signal whatever the signal's own arguments.
template <typename Sender, typename Signal, typename Window, typename... Params>
QMetaObject::Connection wire(Sender* sender, Signal signal, Window* window, void (Window::*method)(QObject*, Params...))
{
    return QObject::connect(sender, signal, window, [sender, window, method](auto&&... args) {
        if constexpr (sizeof...(Params) == 0) {
            guarded([&] { (window->*method)(sender); });
        } else {
            guarded([&] { (window->*method)(sender, args...); });
        }
    });
}

} // namespace platform
