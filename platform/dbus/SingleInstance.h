#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class ApplicationAdaptor;

// The program's one run in the user's session: it owns the application id on
// the session bus and exports org.freedesktop.Application at the id's path,
// through which later starts of the program (HandOver.h) and the desktop (its
// menu's actions, bus activation) reach it.
//
// Requests are checked before they are taken: ActivateAction with an action
// the program does not know, or with a parameter (no action takes one), and
// Open (the program opens no files) are answered with a D-Bus error and do
// nothing. A request taken is answered at once and raised afterwards, from
// the event loop, so that the caller never waits for what it starts.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum Claim {
        Owned,   // this run owns the id
        Taken,   // another run owns it
        Unowned, // no session bus, or it refused: this run goes on alone
    };

    // `knowsAction` says which action names are the program's.
    SingleInstance(const QString& applicationId, std::function<bool(const QString&)> knowsAction,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // Exports the interface, then asks the bus for the id (never queueing for
    // it, never taking it from another run).
    Claim claim();
    bool owned() const { return m_owned; }

signals:
    void activateRequested();
    void actionRequested(const QString& action);

private:
    friend class ApplicationAdaptor;
    QString m_applicationId;
    QString m_path;
    std::function<bool(const QString&)> m_knowsAction;
    bool m_registered = false;
    bool m_owned = false;
};

} // namespace platform
