#pragma once

#include "session/Desktop.h"

// A desktop whose tray host is there or not as the test says, on a windowing
// system with no rules of its own (the offscreen platform's) but, where the
// test says so, that hidden windows let their surfaces go. It offers no
// screen source: the tests put one in place themselves.
class FakeDesktop : public platform::Desktop {
public:
    explicit FakeDesktop(bool trayHost, bool freesHiddenSurfaces = false)
        : Desktop(std::make_unique<NoRules>(freesHiddenSurfaces))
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
        explicit NoRules(bool freesHiddenSurfaces)
            : m_freesHiddenSurfaces(freesHiddenSurfaces)
        {
        }
        QString name() const override { return QStringLiteral("none"); }
        bool freesHiddenWindowSurfaces() const override { return m_freesHiddenSurfaces; }

    private:
        bool m_freesHiddenSurfaces;
    };
};
