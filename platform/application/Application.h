#pragma once

#include "core/PlatformError.h"

#include <QColor>
#include <QLocale>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QApplication;
class QWidget;

namespace platform {

class EndSignals;
class Form;
class SettingsFolder;
class SingleInstance;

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
    // The interface font: a face, the faces that stand in for it on a system
    // that lacks it, its size in pixels.
    QString fontFace;
    QStringList fontStandIns;
    int fontPixelSize = 0;
    // The language of Qt's own texts (the file dialog, the standard buttons)
    // and of the dates and names Qt's widgets show.
    QLocale language;
    // The desktop's id for the program: the name of its .desktop file (what
    // desktops match its windows by), the name its one run in a session owns
    // on the session bus, and the name of its folder of per-user state.
    QString applicationId;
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

    // Makes this the program's one run in the user's session: it owns the
    // application id on the session bus, where later starts and the desktop
    // hand it their requests (OnActivate, the actions). False when another
    // run owns it already (this start is then to hand its request over and
    // end); true also where there is no session bus, and the run goes on alone.
    bool ClaimSingleInstance();

    // Raised when another start of the program, or the desktop, asks for the
    // program's window.
    std::function<void(QObject* sender)> OnActivate;
    // The program's actions, by name (a start or the desktop's menu asks for
    // one by name): only these are taken from outside. An action with a
    // shortcut is also offered to the desktop as a global shortcut, where its
    // portal has them: `description` names it to the user, `preferredTrigger`
    // (such as "Print") is the key asked for.
    struct ActionShortcut {
        QString description;
        QString preferredTrigger;
    };
    void setAction(const QString& name, std::function<void(QObject* sender)> handler,
                   const ActionShortcut& shortcut = {});
    bool hasAction(const QString& name) const;

    // What the event loop starts with, in place of showing the main window as
    // asked at start: one of the actions (a start asked to capture at once),
    // or nothing until a request comes in (a start by the desktop's bus
    // activation, whose request follows).
    void startWithAction(const QString& name);
    void startOnRequest();

    // A request from outside (OnActivate, an action) while the user is busy
    // in the program (an event handler runs, a modal window is open) starts
    // nothing: the window the user works in comes to the front.
    bool isBusy() const;

    // Shows the main window as asked at start and runs the event loop until the
    // main window closes, or a signal asks the program to end (EndSignals.h);
    // then destroys the windows, the last created first,
    // and leaves a picture the program put on the clipboard to a keeper where
    // no clipboard manager takes it over (ClipboardKeeper.h).
    int Run();
    void Terminate();

    // Runs `work` once the main window is first on the screen, after its first
    // paint, unless `owner` is gone by then: work that makes a later command
    // quicker without holding up the program's start.
    void AfterMainFormShown(QObject* owner, std::function<void()> work);

    // Raised when the user minimises the application (bound by the main window).
    std::function<void(QObject* sender)> OnMinimize;

    // The application's minimise. The user minimising the main window through
    // the window manager (minimise box, window menu, keyboard, taskbar) comes
    // here; the program setting the window's state from code does not. Does
    // nothing while the application is minimised already; otherwise raises
    // OnMinimize.
    void Minimize();
    bool isMinimized() const { return m_minimized; }
    // The application no longer counts as minimised, its windows left as they
    // are: for a command that brings the main window back itself.
    void Unminimize() { m_minimized = false; }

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

    // The report of a failure before the event loop runs: its text on standard
    // error and, where the display can show windows (not one Qt cannot paint
    // on, nor Qt's offscreen platform), in the default error box as well.
    void ReportStartupFailure(const std::exception& failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(Form* form);
    void restoreMainForm();
    void deleteForms();
    void request(const std::function<void()>& run);
    void runAction(const QString& name);

    friend class HandlerScope;

    QStringList m_arguments; // the command line as the program got it
    std::unique_ptr<QApplication> m_qt;
    std::unique_ptr<SettingsFolder> m_settingsFolder;
    EndSignals* m_endSignals = nullptr;
    bool m_endRequested = false; // by a signal
    QList<Form*> m_forms;
    Form* m_mainForm = nullptr;
    QString m_title;
    QColor m_hintColor;
    std::optional<QPalette> m_systemHintPalette;
    StartupShow m_startupShow = StartupShow::Normal;
    bool m_minimized = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_afterShown;
    bool m_displayPaints = true; // false once Initialize found a display Qt cannot paint on
    bool m_seenOnScreen = false; // exposed since the program last hid it or changed its state
    QString m_applicationId;
    SingleInstance* m_singleInstance = nullptr;
    struct Action {
        QString name;
        std::function<void(QObject*)> handler;
        ActionShortcut shortcut;
    };
    QList<Action> m_actions;
    void offerShortcuts();
    enum class StartWith { Show, Action, Request } m_startWith = StartWith::Show;
    QString m_firstAction;
    int m_handlersRunning = 0; // event handlers on the stack, nested loops and all
};

// Counts an event handler as running for as long as it lives (see isBusy).
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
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
    const HandlerScope running;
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
