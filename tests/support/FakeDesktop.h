#pragma once

#include "session/Desktop.h"

// A desktop whose tray host is there or not as the test says, on a windowing
// system with no rules of its own (the offscreen platform's). It offers no
// screen source: the tests put one in place themselves.
class FakeDesktop : public platform::Desktop {
public:
    explicit FakeDesktop(bool trayHost)
        : Desktop(std::make_unique<NoRules>())
        , trayHost(trayHost)
    {
    }
    QString name() const override { return QStringLiteral("fake"); }
    bool trayHostIsThere() const override { return trayHost; }

    bool trayHost;

protected:
    QList<platform::ScreenSourceMaker> offeredScreenSources() const override { return {}; }

private:
    class NoRules : public platform::WindowSystem {
    public:
        QString name() const override { return QStringLiteral("none"); }
    };
};
