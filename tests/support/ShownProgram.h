#pragma once

#include "FakeScreen.h"
#include "ProgramWindows.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "session/Desktop.h"

#include <QTest>
#include <memory>
#include <optional>

// The program's windows as start-up makes them, the main window shown, over a
// fake 640 x 480 screen and, where one is given, a stand-in desktop; all of it
// gone again with the object. The fixture of the widget tests that drive the
// main window.
class ShownProgram {
public:
    explicit ShownProgram(std::unique_ptr<platform::Desktop> desktop = nullptr)
        : m_ownDesktop(desktop != nullptr)
    {
        auto fake = std::make_unique<FakeScreen>(patternBitmap(QSize(640, 480)));
        screen = fake.get();
        platform::setScreenSource(std::move(fake));
        if (m_ownDesktop)
            platform::setDesktop(std::move(desktop));
        m_windows.emplace();
        Form1->show();
    }
    ~ShownProgram()
    {
        m_windows.reset();
        platform::setScreenSource(nullptr);
        if (m_ownDesktop)
            platform::setDesktop(nullptr);
    }
    ShownProgram(const ShownProgram&) = delete;
    ShownProgram& operator=(const ShownProgram&) = delete;

    // Whether the main window made it onto the (offscreen) screen.
    static bool exposed() { return QTest::qWaitForWindowExposed(Form1); }

    FakeScreen* screen = nullptr;

private:
    bool m_ownDesktop;
    std::optional<ProgramWindows> m_windows;
};
