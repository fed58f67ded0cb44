#include "Application.h"

#include "ClipboardKeeper.h"
#include "EndSignals.h"
#include "SettingsFolder.h"
#include "MessageBox.h"
#include "QtTextsInChinese.h"
#include "Texts.h"
#include "WrappedText.h"
#include "core/ErrorText.h"
#include "core/PixelFormat.h"
#include "dbus/GlobalShortcuts.h"
#include "dbus/SingleInstance.h"
#include "screen/ScreenSource.h"
#include "session/Desktop.h"
#include "widgets/Form.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cstdio>
#include <cstring>

platform::Application* Application = nullptr;

namespace platform {

namespace {

// A failure that escapes an event handler not wired through guarded() still
// ends in the error box instead of ending the program.
class GuardedQApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& failure) {
            if (::Application)
                ::Application->ShowException(failure);
            return false;
        }
    }
};

// The width at which the error box wraps its text: 480 pixels, or for a text
// so long that it would then stand taller than half the screen, as much wider
// as it takes, up to three quarters of the screen's width.
StartupShow startupShowFrom(int argc, char** argv)
{
    StartupShow show = StartupShow::Normal;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-iconic") == 0)
            show = StartupShow::Minimized;
        else if (std::strcmp(argv[i], "-maximized") == 0)
            show = StartupShow::Maximized;
    }
    return show;
}

} // namespace

Application::Application(int& argc, char** argv)
    : m_startupShow(startupShowFrom(argc, argv))
{
    for (int i = 0; i < argc; ++i) // before Qt takes its own options out
        m_arguments.append(QString::fromLocal8Bit(argv[i]));
    m_qt = std::make_unique<GuardedQApplication>(argc, argv);
    ::Application = this;
    // Asked to end by a signal, the program ends as when its main window
    // closes: its windows go, the clipboard is left to a keeper, its
    // settings folder is removed.
    m_endSignals = new EndSignals(m_qt.get());
    connect(m_endSignals, &EndSignals::requested, this, [this] {
        m_endRequested = true; // seen before the event loop runs, too
        // Every event loop ends, a modal window's too (quit() would leave
        // the program waiting in an open box or the picker).
        QCoreApplication::exit(0);
    });
}

Application::~Application()
{
    deleteForms();
    delete m_singleInstance; // gives the id back before the bus connection goes
    m_singleInstance = nullptr;
    ::Application = nullptr;
}

void Application::deleteForms()
{
    // The last created first. Each leaves the list before it goes.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast();
    m_mainForm = nullptr;
}

void Application::Initialize(const ProgramInfo& program)
{
    // The version record, where desktop tools look for it; the name is also
    // the one the platform's messages give the program.
    QCoreApplication::setApplicationName(program.product);
    QCoreApplication::setOrganizationName(program.maker);
    QCoreApplication::setApplicationVersion(program.version);
    m_applicationId = program.applicationId;
    QGuiApplication::setDesktopFileName(program.applicationId);

    QFont::insertSubstitutions(program.fontFace, program.fontStandIns);
    QFont font(program.fontFace);
    font.setPixelSize(program.fontPixelSize);
    // Drawn without smoothing: at 12 pixels a Song face's strokes are one
    // pixel wide, and smoothing a scaled outline leaves them grey and faint.
    // Unsmoothed, a face with bitmaps drawn for the size (AR PL UMing has
    // them from 11 to 16 pixels) shows those, crisp and black, as 宋体 is on
    // its home system.
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own texts, and the dates and names its widgets show (the file
    // dialog's list), in the language of the rest of the interface, whatever
    // the desktop's locale.
    QLocale::setDefault(program.language);
    // Installed first, so asked last: only for what Qt's catalogue lacks.
    if (program.language.language() == QLocale::Chinese)
        QCoreApplication::installTranslator(new QtTextsInChinese(m_qt.get()));
    auto* translator = new QTranslator(m_qt.get());
    if (translator->load(program.language, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    // The program keeps no state between runs, but Qt's file dialog stores its
    // history and layout in the user's settings: give it a private folder that
    // goes away with the process.
    m_settingsFolder = std::make_unique<SettingsFolder>(program.product);
    if (m_settingsFolder->isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsFolder->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder->path());
    }

    // The desktop is chosen here, once; the variable that forces its screen
    // source is the program's own.
    setScreenSourceVariable(program.screenSourceVariable);
    desktop().windows().installFixes(m_qt.get());

    const PixelFormat format = screen().pixelFormat();
    if (!desktop().windows().canPaintOn(format)) {
        m_displayPaints = false;
        throw PlatformError(texts::displayHasTooFewColours(program.product, bitsPerPixel(format)));
    }
}

void Application::setTitle(const QString& title)
{
    m_title = title;
}

void Application::setHintColor(const QColor& colour)
{
    m_hintColor = colour;
    if (!m_systemHintPalette)
        m_systemHintPalette = QToolTip::palette();
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::All, QPalette::ToolTipBase, colour);
    palette.setColor(QPalette::All, QPalette::Window, colour);
    QToolTip::setPalette(palette);
}

QPalette Application::systemHintPalette() const
{
    return m_systemHintPalette.value_or(QToolTip::palette());
}

void Application::adopt(Form* form)
{
    m_forms.append(form);
    // A window deleted by someone else leaves the list, so it is not deleted twice.
    connect(form, &QObject::destroyed, this, [this, form] {
        m_forms.removeOne(form);
        if (m_mainForm == form) {
            m_mainForm = nullptr;
            m_minimized = false;
        }
    });
    if (!m_mainForm) {
        m_mainForm = form;
        connect(form, &Form::closed, this, &Application::Terminate);
        form->installEventFilter(this); // the user's minimise and restore
    }
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_mainForm)
        return QObject::eventFilter(watched, event);

    if (watched == m_mainForm->windowHandle() && event->type() == QEvent::Expose) {
        if (m_mainForm->windowHandle()->isExposed()) {
            m_seenOnScreen = true;
            if (!m_afterShown.isEmpty()) // queued: Qt paints the window on this event
                QTimer::singleShot(0, this, [this] {
                    for (const auto& [owner, work] : std::exchange(m_afterShown, {}))
                        if (owner)
                            guarded(work);
                });
        }
    } else if (watched == m_mainForm) {
        switch (event->type()) {
        case QEvent::Show:
            if (QWindow* window = m_mainForm->windowHandle())
                window->installEventFilter(this); // its expose events, see below
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                m_seenOnScreen = false;
            break;
        case QEvent::WindowStateChange: {
            const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
            const bool is = m_mainForm->windowState() & Qt::WindowMinimized;
            if (!event->spontaneous()) {
                // The program's own setWindowState(): never the user's
                // minimise. When Qt brings a hidden minimised window back it
                // may map it iconic first, and the window manager's report of
                // that arrives later as a spontaneous minimise. So only a
                // window seen on the screen since the program last changed
                // its state can be minimised by the user.
                if (was != is)
                    m_seenOnScreen = false;
            } else if (is && !was) {
                if (m_seenOnScreen) {
                    m_seenOnScreen = false;
                    Minimize();
                }
            } else if (was && !is) {
                m_minimized = false; // restored through the window manager
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::AfterMainFormShown(QObject* owner, std::function<void()> work)
{
    m_afterShown.append({owner, std::move(work)});
}

void Application::Minimize()
{
    if (m_minimized)
        return;
    m_minimized = true;
    if (OnMinimize)
        guarded([this] { OnMinimize(this); });
}

void Application::Restore()
{
    // A main window minimised on its own (the capture command minimises it
    // from code, and brings it back minimised when no region was taken) comes
    // back too: on a desktop that lists no minimised windows nothing else
    // would bring it back.
    const bool windowMinimised = m_mainForm && m_mainForm->isMinimized();
    // A modal window that the window manager minimised comes back with the
    // program: the windows under it answer nothing while it is open.
    QWidget* modal = QApplication::activeModalWidget();
    const bool modalMinimised = modal && modal->isVisible() && modal->isMinimized();
    if (!m_minimized && !windowMinimised && !modalMinimised)
        return;
    if (m_mainForm && (m_minimized || windowMinimised))
        restoreMainForm();
    m_minimized = false;
    if (modal && modal->isVisible()) {
        modal->setWindowState((modal->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        modal->raise();
        modal->activateWindow();
    }
}

void Application::restoreMainForm()
{
    // Back in the state it had before it was minimised (normal, or maximised
    // if it was), and active. A hidden window is told so before it is mapped
    // again, so that the window manager never sees it come back minimised
    // first and un-minimised after: two requests it may take in either order.
    const Qt::WindowStates restored = (m_mainForm->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive;
    if (m_mainForm->isHidden()) {
        m_mainForm->SetWindowState(restored);
        m_mainForm->show();
    } else {
        m_mainForm->setWindowState(restored);
    }
    m_mainForm->raise();
    m_mainForm->activateWindow();
    // Restored soon after it was hidden, the window may still be Qt's focus
    // window; the window manager's focus then changes nothing in Qt's eyes,
    // and the widgets would never hear that their window is active again.
    if (QGuiApplication::focusWindow() == m_mainForm->windowHandle())
        QApplication::setActiveWindow(m_mainForm);
}

void Application::BringToFront()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = m_mainForm;
    if (!front || !front->isVisible() || front->isMinimized())
        return;
    front->raise();
    front->activateWindow();
}

bool Application::ClaimSingleInstance()
{
    if (m_singleInstance)
        return true;
    m_singleInstance = new SingleInstance(m_applicationId, [this](const QString& name) { return hasAction(name); },
                                          m_qt.get());
    if (m_singleInstance->claim() == SingleInstance::Taken) {
        delete m_singleInstance;
        m_singleInstance = nullptr;
        return false;
    }
    connect(m_singleInstance, &SingleInstance::activateRequested, this, [this] {
        request([this] {
            if (OnActivate)
                OnActivate(this);
        });
    });
    connect(m_singleInstance, &SingleInstance::actionRequested, this,
            [this](const QString& name) { request([this, name] { runAction(name); }); });
    return true;
}

void Application::setAction(const QString& name, std::function<void(QObject*)> handler, const ActionShortcut& shortcut)
{
    for (Action& action : m_actions) {
        if (action.name == name) {
            action.handler = std::move(handler);
            action.shortcut = shortcut;
            return;
        }
    }
    m_actions.append({name, std::move(handler), shortcut});
}

bool Application::hasAction(const QString& name) const
{
    for (const Action& action : m_actions) {
        if (action.name == name && action.handler)
            return true;
    }
    return false;
}

void Application::runAction(const QString& name)
{
    for (const Action& action : m_actions) {
        if (action.name == name && action.handler)
            return action.handler(this);
    }
}

void Application::offerShortcuts()
{
    QList<GlobalShortcuts::Shortcut> shortcuts;
    for (const Action& action : m_actions) {
        if (action.handler && !action.shortcut.preferredTrigger.isEmpty())
            shortcuts.append({action.name, action.shortcut.description, action.shortcut.preferredTrigger});
    }
    if (shortcuts.isEmpty() || !desktop().portalBindsShortcuts())
        return;
    auto* portal = new GlobalShortcuts(shortcuts, QDBusConnection::sessionBus(), m_singleInstance);
    connect(portal, &GlobalShortcuts::activated, this,
            [this](const QString& name) { request([this, name] { runAction(name); }); });
    portal->start();
}

void Application::startWithAction(const QString& name)
{
    m_startWith = StartWith::Action;
    m_firstAction = name;
}

void Application::startOnRequest()
{
    m_startWith = StartWith::Request;
}

bool Application::isBusy() const
{
    return m_handlersRunning > 0 || QApplication::activeModalWidget();
}

void Application::request(const std::function<void()>& run)
{
    if (isBusy()) {
        BringToFront();
        return;
    }
    guarded(run);
}

HandlerScope::HandlerScope()
{
    if (::Application)
        ++::Application->m_handlersRunning;
}

HandlerScope::~HandlerScope()
{
    if (::Application)
        --::Application->m_handlersRunning;
}

int Application::Run()
{
    // The one run in the session offers its shortcuts to the desktop.
    if (m_singleInstance && m_singleInstance->owned())
        offerShortcuts();
    if (m_mainForm && m_startWith == StartWith::Action) {
        // From the event loop, as a request from outside would run it.
        QTimer::singleShot(0, this, [this] { request([this] { runAction(m_firstAction); }); });
    } else if (m_mainForm && m_startWith == StartWith::Show) {
        switch (m_startupShow) {
        case StartupShow::Maximized:
            m_mainForm->setWindowState(Qt::WindowMaximized);
            m_mainForm->Show();
            break;
        case StartupShow::Minimized:
            // Minimised in place of shown: the application's minimise runs,
            // and the main window is not mapped at all.
            m_mainForm->setWindowState(Qt::WindowMinimized);
            Minimize();
            break;
        case StartupShow::Normal:
            m_mainForm->Show();
            break;
        }
    }
    const int result = m_endRequested ? 0 : QApplication::exec();
    deleteForms();
    keepClipboardAfterExit(m_arguments);
    return result;
}

void Application::Terminate()
{
    QCoreApplication::quit();
}

void Application::ReportStartupFailure(const std::exception& failure)
{
    const auto* platformError = dynamic_cast<const PlatformError*>(&failure);
    const QString text = platformError ? platformError->message() : QString::fromLocal8Bit(failure.what());
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_title.isEmpty() ? QCoreApplication::applicationName() : m_title),
                 qPrintable(errorBoxText(text)));
    // Started from a menu, nobody reads standard error: where the display
    // can show windows, the error box tells the user too.
    if (m_displayPaints && qtWindowSystem()->showsWindowsToUser())
        ShowException(failure);
}

void Application::ShowException(const std::exception& failure)
{
    const auto* platformError = dynamic_cast<const PlatformError*>(&failure);
    const QString text = platformError ? platformError->message() : QString::fromLocal8Bit(failure.what());
    ProgramBox box(QMessageBox::Critical, m_title, QString(), QMessageBox::Ok);
    // A long text (a path of thousands of bytes has no spaces to break at)
    // would make the box as wide as the screen and still run off it.
    const QString shown = errorBoxText(text);
    setWrappedText(box, shown);
    box.exec();
}

} // namespace platform
