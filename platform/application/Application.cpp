#include "Application.h"

#include "ErrorText.h"
#include "graphics/PixelFormat.h"
#include "screen/ScreenSource.h"
#include "widgets/Form.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QToolTip>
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
    m_qt = std::make_unique<GuardedQApplication>(argc, argv);
    ::Application = this;
}

Application::~Application()
{
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        delete *it;
    m_forms.clear();
    ::Application = nullptr;
}

void Application::Initialize()
{
    // The interface font is 宋体 at 12 pixels; Linux desktops know it under the
    // names of its free Song-style counterparts.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);

    ScreenSource& display = screen();
    const PixelFormat format = display.pixelFormat();
    // Qt cannot paint on a display of 256 colours or fewer: every window
    // would stay blank.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && isIndexed(format))
        throw PlatformError(QStringLiteral("Pintravo needs a display with 16 or 24 bits of colour per pixel; this one has %1")
                                .arg(bitsPerPixel(format)));
    setDisplayPixelFormat(format);
}

void Application::setTitle(const QString& title)
{
    m_title = title;
}

void Application::setHintColor(const QColor& colour)
{
    m_hintColor = colour;
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::All, QPalette::ToolTipBase, colour);
    palette.setColor(QPalette::All, QPalette::Window, colour);
    QToolTip::setPalette(palette);
}

void Application::adopt(Form* form)
{
    m_forms.append(form);
    if (!m_mainForm) {
        m_mainForm = form;
        connect(form, &Form::closed, this, &Application::Terminate);
    }
}

int Application::Run()
{
    if (m_mainForm) {
        switch (m_startupShow) {
        case StartupShow::Maximized:
            m_mainForm->setWindowState(Qt::WindowMaximized);
            m_mainForm->Show();
            break;
        case StartupShow::Minimized:
            m_mainForm->setWindowState(Qt::WindowMinimized);
            if (OnMinimize)
                guarded([this] { OnMinimize(this); });
            break;
        case StartupShow::Normal:
            m_mainForm->Show();
            break;
        }
    }
    const int result = QApplication::exec();
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        delete *it;
    m_forms.clear();
    m_mainForm = nullptr;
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
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_title.isEmpty() ? QStringLiteral("Pintravo") : m_title),
                 qPrintable(errorBoxText(text)));
}

void Application::ShowException(const std::exception& failure)
{
    const auto* platformError = dynamic_cast<const PlatformError*>(&failure);
    const QString text = platformError ? platformError->message() : QString::fromLocal8Bit(failure.what());
    QMessageBox box(QMessageBox::Critical, m_title, errorBoxText(text), QMessageBox::Ok);
    box.exec();
}

} // namespace platform
