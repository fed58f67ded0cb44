/*
 * Makes the primary monitor's bitmap from a picture file that the desktop portal saves. A grab
 * lists the outputs once and uses that list both to bound the picture's size and to cut the
 * primary output from it. Between those steps screenshot() sends the request through ask(), reads
 * the file named in the answer and removes it if it is that request's own. Requests given up move
 * to m_unanswered, where they wait for a late answer; other failures leave as a PlatformError.
 */
#include "PortalScreen.h"

#include "PortalFile.h"
#include "PortalPicture.h"
#include "PortalRequest.h"
#include "PortalWaitNotice.h"
#include "ScreencopyScreen.h"
#include "Texts.h"
#include "WaylandDisplay.h"
#include "screen/WindowOnScreen.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace platform {

namespace {

// Expects an outcome other than Saved, which would fall to the default text like Failed.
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
    case PortalAnswer::Ended:
        text = texts::portalEnded();
        break;
    case PortalAnswer::Cancelled:
        text = texts::portalCancelled();
        break;
    default:
        text = texts::portalFailed();
        break;
    }
    return PlatformError(text + QStringLiteral("(Screenshot portal: %1)").arg(answer.detail));
}

// Call it only after read() gave a null image, since tooLarge() is settled there.
PlatformError unreadableFile(const PortalFile& file)
{
    return PlatformError((file.tooLarge() ? texts::portalPictureTooLarge() : texts::portalBadFile())
                         + QStringLiteral("(Screenshot portal: %1)").arg(file.error()));
}

} // namespace

// Only looks up names on the bus and sends the portal nothing, so it cannot raise a question to
// the user. Without a bus the answer is false.
bool portalCanTakeScreenshots(const QDBusConnection& bus)
{
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    return names
        && (names->isServiceRegistered(QStringLiteral("org.gnome.Shell.Screenshot"))
            || names->isServiceRegistered(QStringLiteral("org.kde.KWin")));
}

PortalScreen::PortalScreen(Layout layout, std::chrono::milliseconds answerLimit, QDBusConnection bus)
    : m_outputs(std::move(layout))
    , m_answerLimit(answerLimit)
    , m_bus(std::move(bus))
{
}

PortalScreen::~PortalScreen() = default;

QRect PortalScreen::primaryMonitor()
{
    return m_outputs.primaryMonitor();
}

QString PortalScreen::primaryOutputName()
{
    const QList<OutputInfo> outputs = m_outputs.list();
    const int index = DesktopOutputs::primaryOf(outputs);
    return index < 0 ? QString() : outputs[index].name;
}

QSize PortalScreen::virtualDesktop()
{
    return m_outputs.virtualDesktop();
}

// The notice timer is started before the blocking call and fires inside that call's event loop. If
// the answer comes after 800 ms with a delay of 2500 ms, the timer dies with this function and no
// notice appears.
PortalAnswer PortalScreen::ask(PortalRequest& request, bool& noticeShown)
{
    std::unique_ptr<PortalWaitNotice> notice;
    QTimer noticeTimer;
    noticeTimer.setSingleShot(true);
    QObject::connect(&noticeTimer, &QTimer::timeout, &request, [&] {
        // Creating a widget without a QApplication would abort the program.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return; // no widgets: the limit alone ends the wait
        notice = std::make_unique<PortalWaitNotice>();
        QObject::connect(notice.get(), &PortalWaitNotice::cancelled, &request, &PortalRequest::cancel);
        notice->show();
        noticeShown = true;
    });
    noticeTimer.start(m_noticeDelay);
    // User input is let through so that the notice can be clicked.
    const PortalAnswer answer = request.screenshot(m_answerLimit, true);
    // The notice must be off the screen before screenshot() asks for another picture.
    if (notice) {
        const WindowOnScreen onScreen(notice.get());
        notice->hide();
        onScreen.waitUntilOffScreen();
    }
    return answer;
}

// Takes ownership of the request, whose subscription is still active. The time and bound are
// captured by value because the caller's are gone by then; `this` stays valid because
// m_unanswered, a member, owns the request and destroys it with the screen.
void PortalScreen::cleanUpAfter(std::unique_ptr<PortalRequest> request, const timespec& requestedAt, QSize bound)
{
    PortalRequest* late = request.get();
    QObject::connect(late, &PortalRequest::answeredLate, late, [this, late, requestedAt, bound](const PortalAnswer& answer) {
        if (answer.outcome == PortalAnswer::Saved) {
            PortalFile file(answer.file);
            if (!file.read(bound).isNull() && file.madeSince(requestedAt))
                file.remove();
        }
        // Ownership is released before the erase, which would otherwise delete the request in the
        // middle of its own signal.
        const auto it = std::find_if(m_unanswered.begin(), m_unanswered.end(), [late](const auto& kept) { return kept.get() == late; });
        if (it != m_unanswered.end()) {
            it->release();
            m_unanswered.erase(it);
            late->deleteLater(); // it is still emitting
        }
    });
    m_unanswered.push_back(std::move(request));
}

QImage PortalScreen::screenshot(const QList<OutputInfo>& outputs)
{
    const QSize bound = largestPortalPicture(outputs);
    // Runs at most twice: attempt 0 returns unless the notice was shown, and attempt 1 returns its
    // picture either way.
    for (int attempt = 0;; ++attempt) {
        auto request = std::make_unique<PortalRequest>(m_bus);
        // Taken before the request goes out, so that the portal's file cannot carry an earlier
        // time.
        const timespec requestedAt = fileClockNow();
        bool noticeShown = false;
        const PortalAnswer answer = ask(*request, noticeShown);
        // The request is moved away here, but the throw below follows for both outcomes, so the
        // empty pointer is not used again.
        if (answer.outcome == PortalAnswer::TimedOut || answer.outcome == PortalAnswer::Cancelled)
            cleanUpAfter(std::move(request), requestedAt, bound);
        if (answer.outcome != PortalAnswer::Saved)
            throw portalError(answer);
        // Opened once, without blocking; read, checked and removed as that
        // one file, whatever the name comes to stand for meanwhile.
        PortalFile file(answer.file);
        QImage picture = file.read(bound);
        if (picture.isNull())
            throw unreadableFile(file);
        // A file that fails this test is left in place, and its picture is still used.
        if (file.madeSince(requestedAt))
            file.remove();
        // A picture with an alpha channel (KDE's) becomes the screen's layout
        // in its own memory, not in a copy.
        picture.convertTo(QImage::Format_RGB32);
        // The notice may be in a picture taken while it was up (the user
        // answered the desktop's question): once more, now that the desktop
        // answers at once.
        if (!noticeShown || attempt > 0)
            return picture;
    }
}

Bitmap PortalScreen::grabPrimaryMonitor()
{
    const QList<OutputInfo> outputs = m_outputs.list();
    const QImage picture = screenshot(outputs);
    return Bitmap::adopt(outputPart(picture, outputs, DesktopOutputs::primaryOf(outputs)), PixelFormat::Xrgb32);
}

// An empty rectangle costs no portal request. Any other costs a whole monitor's picture, however
// small it is; on a monitor at 1920,0 a rectangle at 2000,50 starts 80,50 into that picture.
Bitmap PortalScreen::grab(const QRect& rect)
{
    if (rect.isEmpty())
        return Bitmap(0, 0, PixelFormat::Xrgb32);
    const QPoint origin = primaryMonitor().topLeft();
    return partOfMonitor(grabPrimaryMonitor(), origin, rect);
}

} // namespace platform
