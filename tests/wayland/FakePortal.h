#pragma once

// A stand-in for the desktop portal's screenshot service on the session bus,
// on a connection of its own, so that the program's requests go through the
// bus as they would to a real portal. It answers each request as the test
// says: with a response code and a file, before or after the method's reply,
// some time after the reply, or never.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    enum class When { AfterReply, BeforeReply, Later, Never };

    FakePortal()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots);
        registered = m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakePortal() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    bool registered = false;
    uint response = 0;
    When when = When::AfterReply;
    int laterMs = 0; // how long after the reply When::Later answers
    // Makes the file to name in a successful answer (called when the request comes).
    std::function<QString()> saveFile;

    // What the last request asked for.
    QVariantMap lastOptions;
    QString lastRequestPath;
    int requests = 0;

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options)
    {
        lastOptions = options;
        ++requests;
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        lastRequestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The file is made when the portal answers, as a real one saves it then.
        const auto answer = [this, path = lastRequestPath, service = message().service()] {
            QVariantMap results;
            if (response == 0 && saveFile)
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(saveFile()).toString());
            QDBusMessage signal = QDBusMessage::createTargetedSignal(service, path, QStringLiteral("org.freedesktop.portal.Request"),
                                                                     QStringLiteral("Response"));
            signal << response << results;
            m_bus.send(signal);
        };
        const QDBusMessage reply = message().createReply(QVariant::fromValue(QDBusObjectPath(lastRequestPath)));
        setDelayedReply(true);
        if (when == When::BeforeReply)
            answer();
        m_bus.send(reply);
        if (when == When::AfterReply)
            answer();
        if (when == When::Later)
            QTimer::singleShot(laterMs, this, answer);
        return {};
    }

private:
    QDBusConnection m_bus;
};
