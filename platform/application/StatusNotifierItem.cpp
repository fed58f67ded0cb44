/*
 * Puts a tray icon on the session bus and answers the panel that draws it. The item holds the icon
 * and the tip; its adaptor, a child object, reads them whenever the panel asks for a property and
 * turns the panel's calls into the item's signals. Setters store the new value first and then
 * signal the change, which carries no data, so the panel reads the property again. Registration
 * exports the object, takes a bus name and then tells the watcher that name.
 */
#include "StatusNotifierItem.h"

#include "StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

namespace platform {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// The icon at the sizes panels draw it, largest last.
SniPixmaps pixmapsOf(const QIcon& icon)
{
    SniPixmaps pixmaps;
    if (icon.isNull())
        return pixmaps;
    for (const int side : {16, 22, 32, 48, 64}) {
        const QImage image = icon.pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        // Sizes come from the image, since an icon may yield a size other than the one asked for.
        // Four bytes a pixel without row padding: 22 by 22 gives 1936 bytes.
        SniPixmap pixmap{image.width(), image.height(), QByteArray(qsizetype(image.width()) * image.height() * 4, Qt::Uninitialized)};
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // The pixel 0xFF102030 goes out as the bytes FF 10 20 30, alpha first, whatever the
            // machine's byte order.
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(row[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

} // namespace

// Goes over the bus as (iiay); the reading operator must take the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// The signature is (sa(iiay)ss), with the pictures nested through the operator for SniPixmap.
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item)
    , m_item(item)
{
}

QString StatusNotifierItemAdaptor::id() const
{
    return QCoreApplication::applicationName();
}

QString StatusNotifierItemAdaptor::title() const
{
    return m_item->m_tip;
}

SniPixmaps StatusNotifierItemAdaptor::iconPixmap() const
{
    return pixmapsOf(m_item->m_icon);
}

SniToolTip StatusNotifierItemAdaptor::toolTip() const
{
    // The tip travels as the tooltip's title; its icon and body text stay empty.
    return {QString(), {}, m_item->m_tip, QString()};
}

void StatusNotifierItemAdaptor::Activate(int, int)
{
    emit m_item->activated();
}

void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::ContextMenu(int, int)
{
    emit m_item->menuAsked();
}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

StatusNotifierItem::StatusNotifierItem(QObject* parent, QDBusConnection bus)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Qt D-Bus can't marshal the adaptor's properties of these types until they are registered.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    // The item owns the adaptor as its child, which is where ExportAdaptors and the setters'
    // findChild look for it.
    new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_onBus) {
        m_bus.unregisterObject(itemPath);
        m_bus.unregisterService(m_service);
    }
}

bool StatusNotifierItem::registerWithWatcher()
{
    // A repeated call, as when a new watcher appears, keeps the object and name and only announces
    // them again.
    if (!m_onBus) {
        // The name StatusNotifierItems take; Qt's own items count from 1, so
        // 0 is free.
        m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-0").arg(QCoreApplication::applicationPid());
        // The object goes first, so that whoever sees the name can already read it; if the name is
        // refused, the object is withdrawn and a later call starts afresh.
        if (!m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors))
            return false;
        if (!m_bus.registerService(m_service)) {
            m_bus.unregisterObject(itemPath);
            return false;
        }
        m_onBus = true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // send() waits for no reply: true means the call was queued, not that the watcher accepted it.
    return m_bus.send(call);
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    if (auto* adaptor = findChild<StatusNotifierItemAdaptor*>())
        emit adaptor->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& tip)
{
    m_tip = tip;
    // Title and tooltip are both read from m_tip, so both are announced.
    if (auto* adaptor = findChild<StatusNotifierItemAdaptor*>()) {
        emit adaptor->NewToolTip();
        emit adaptor->NewTitle();
    }
}

} // namespace platform

#include "moc_StatusNotifierItemAdaptor.cpp"
