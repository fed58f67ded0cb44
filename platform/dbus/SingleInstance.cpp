/*
 * Puts the program on the session bus under its application id and turns the calls that reach it
 * there into Qt signals. The constructor makes the adaptor; claim() exports it and then asks for
 * the name. The adaptor either answers a call with an error or queues a signal on its owner.
 * m_registered and m_owned hold what claim() obtained, and the destructor gives back just that.
 */
#include "SingleInstance.h"

#include "ApplicationPath.h"
#include "Texts.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

namespace platform {

// org.freedesktop.Application as the bus sees it. The start-up tokens in
// platform_data are not used: the program brings its own windows forward.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(SingleInstance* owner)
        : QDBusAbstractAdaptor(owner)
        , m_owner(owner)
    {
    }

public slots:
    void Activate(const QVariantMap&)
    {
        // The zero timer runs the lambda from the event loop, after the slot has returned. With
        // m_owner as context, a pending signal is dropped if the owner is destroyed first.
        QTimer::singleShot(0, m_owner, [owner = m_owner] { emit owner->activateRequested(); });
    }

    void ActivateAction(const QString& action_name, const QVariantList& parameter, const QVariantMap&,
                        const QDBusMessage& message)
    {
        // An empty m_knowsAction would throw when called, so without one each action counts as
        // unknown.
        if (!m_owner->m_knowsAction || !m_owner->m_knowsAction(action_name))
            return refuse(message, QDBusError::InvalidArgs, texts::unknownAction(action_name));
        if (!parameter.isEmpty())
            return refuse(message, QDBusError::InvalidArgs, texts::actionTakesNoParameter(action_name));
        QTimer::singleShot(0, m_owner, [owner = m_owner, action_name] { emit owner->actionRequested(action_name); });
    }

    void Open(const QStringList&, const QVariantMap&, const QDBusMessage& message)
    {
        refuse(message, QDBusError::NotSupported, texts::opensNoFiles());
    }

private:
    static void refuse(const QDBusMessage& message, QDBusError::ErrorType type, const QString& text)
    {
        // Marks the reply as ours to send; otherwise Qt would also answer with success once the
        // slot returns.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(type, text));
    }

    SingleInstance* m_owner;
};

SingleInstance::SingleInstance(const QString& applicationId, std::function<bool(const QString&)> knowsAction,
                               QObject* parent)
    : QObject(parent)
    , m_applicationId(applicationId)
    , m_path(QString::fromStdString(applicationObjectPath(applicationId.toStdString())))
    , m_knowsAction(std::move(knowsAction))
{
    // Owned by this object as its child; ExportAdaptors in claim() finds it through that parent.
    new ApplicationAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name goes before the object, so no peer finds the name without its object.
    if (m_owned)
        bus.unregisterService(m_applicationId);
    bus.unregisterObject(m_path);
}

SingleInstance::Claim SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || m_applicationId.isEmpty())
        return Unowned;
    // The object first: a request that started this run through bus
    // activation is delivered as soon as the name is ours.
    if (!bus.registerObject(m_path, this, QDBusConnection::ExportAdaptors))
        return Unowned;
    m_registered = true;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return Unowned;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        daemon->registerService(m_applicationId, QDBusConnectionInterface::DontQueueService,
                                QDBusConnectionInterface::DontAllowReplacement);
    // An invalid reply means the call to the bus failed, which says nothing about another run:
    // Unowned, not Taken.
    if (!reply.isValid()) {
        bus.unregisterObject(m_path);
        m_registered = false;
        return Unowned;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owned = true;
        return Owned;
    }
    bus.unregisterObject(m_path);
    m_registered = false;
    return Taken;
}

} // namespace platform

#include "SingleInstance.moc"
