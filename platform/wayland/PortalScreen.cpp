#include "PortalScreen.h"

#include "PortalPicture.h"
#include "PortalRequest.h"
#include "ScreencopyScreen.h"
#include "Texts.h"
#include "WaylandDisplay.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

namespace platform {

namespace {

PlatformError portalError(const PortalAnswer& answer)
{
    QString text;
    switch (answer.outcome) {
    case PortalAnswer::Refused:
        text = texts::portalRefused();
        break;
    case PortalAnswer::NoPortal:
        text = texts::noPortal();
        break;
    case PortalAnswer::TimedOut:
        text = texts::portalTimedOut();
        break;
    default:
        text = texts::portalFailed();
        break;
    }
    return PlatformError(text + QStringLiteral("(Screenshot portal: %1)").arg(answer.detail));
}

} // namespace

QList<OutputInfo> qtScreenOutputs()
{
    QList<OutputInfo> outputs;
    if (!qGuiApp)
        return outputs;
    for (const QScreen* screen : QGuiApplication::screens())
        outputs.append({screen->name(), screen->geometry(), (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize()});
    return outputs;
}

PortalScreen::PortalScreen(Layout layout, std::chrono::milliseconds answerLimit, QDBusConnection bus)
    : m_layout(std::move(layout))
    , m_answerLimit(answerLimit)
    , m_bus(std::move(bus))
{
    if (!m_layout) {
        // The compositor knows each output's device size, also at a
        // fractional scale, which Qt does not tell.
        try {
            m_display = std::make_unique<WaylandDisplay>();
            m_layout = [this] { return m_display->outputInfos(); };
        } catch (const PlatformError&) {
            m_layout = qtScreenOutputs;
        }
    }
}

PortalScreen::~PortalScreen() = default;

QRect PortalScreen::primaryMonitor()
{
    const QList<OutputInfo> outputs = m_layout();
    const QtPrimaryScreen primary = qtPrimaryScreen();
    const int index = choosePrimaryOutput(outputs, primary.name, primary.geometry);
    return index < 0 ? QRect() : deviceRect(outputs[index]);
}

QString PortalScreen::primaryOutputName()
{
    const QList<OutputInfo> outputs = m_layout();
    const QtPrimaryScreen primary = qtPrimaryScreen();
    const int index = choosePrimaryOutput(outputs, primary.name, primary.geometry);
    return index < 0 ? QString() : outputs[index].name;
}

QSize PortalScreen::virtualDesktop()
{
    const QRect all = desktopRect(m_layout());
    return QSize(all.right() + 1, all.bottom() + 1).expandedTo(QSize(0, 0));
}

QImage PortalScreen::screenshot()
{
    PortalRequest request(m_bus);
    const QDateTime requestedAt = QDateTime::currentDateTime();
    const PortalAnswer answer = request.screenshot(m_answerLimit);
    if (answer.outcome != PortalAnswer::Saved)
        throw portalError(answer);
    QImageReader reader(answer.file);
    reader.setAllocationLimit(0); // a desktop of several large monitors exceeds Qt's 256 MB default
    QImage picture = reader.read();
    if (isPortalTemporaryFile(answer.file, requestedAt))
        QFile::remove(answer.file);
    if (picture.isNull())
        throw portalError({PortalAnswer::Failed, {}, QStringLiteral("cannot read \"%1\": %2").arg(answer.file, reader.errorString())});
    return picture;
}

Bitmap PortalScreen::grabPrimaryMonitor()
{
    const QImage picture = screenshot();
    const QList<OutputInfo> outputs = m_layout();
    const QtPrimaryScreen primary = qtPrimaryScreen();
    return Bitmap::adopt(outputPart(picture, outputs, choosePrimaryOutput(outputs, primary.name, primary.geometry)),
                         PixelFormat::Xrgb32);
}

Bitmap PortalScreen::grab(const QRect& rect)
{
    if (rect.isEmpty())
        return Bitmap(0, 0, PixelFormat::Xrgb32);
    const QRect primary = primaryMonitor();
    const Bitmap whole = grabPrimaryMonitor();
    const QRect monitor(primary.topLeft(), whole.size());
    const QRect part = rect.intersected(monitor);
    if (part.isEmpty())
        return Bitmap(0, 0, PixelFormat::Xrgb32);
    return part == monitor ? whole : whole.cut(part.translated(-monitor.topLeft()));
}

} // namespace platform
