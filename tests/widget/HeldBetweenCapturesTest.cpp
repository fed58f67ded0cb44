// What the windows hold of a screen's size while nobody sees it: the frozen
// screen once the picker has closed, and the surfaces of hidden windows where
// the windowing system lets them go.
#include "FakeDesktop.h"
#include "FakeScreen.h"
#include "ProgramWindows.h"
#include "ShownProgram.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QTest>
#include <optional>
#include <ostream>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    bool freesHiddenSurfaces;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class HeldBetweenCaptures : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        program.emplace(std::make_unique<FakeDesktop>(true, GetParam().freesHiddenSurfaces));
        ASSERT_TRUE(ShownProgram::exposed());
    }
    void TearDown() override { program.reset(); }

    static void drag(QWidget* on, QPoint from, QPoint to)
    {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QTest::mouseMove(on, to);
        QTest::mouseRelease(on, Qt::LeftButton, {}, to);
    }

    // The window's native window and backing store (its pixels) are gone.
    static bool surfaceGone(const QWidget* window)
    {
        return !window->testAttribute(Qt::WA_WState_Created) && window->backingStore() == nullptr;
    }

    std::optional<ShownProgram> program;
};

TEST_P(HeldBetweenCaptures, ThePickerLetsTheFrozenScreenGoWhenItCloses)
{
    // Closed with a band taken, and closed without one.
    for (const bool withBand : {true, false}) {
        SCOPED_TRACE(withBand ? "a band taken" : "closed");
        ProgramWindows::capture([&] {
            ASSERT_NE(Form2->Image1->picture().graphic(), nullptr);
            ASSERT_EQ(Form2->Image1->picture().graphic()->size(), QSize(640, 480));
            if (withBand)
                drag(Form2->Image1, QPoint(10, 10), QPoint(110, 60));
            else
                Form2->close();
        });
        ASSERT_FALSE(Form2->isVisible());
        const platform::Bitmap* frozen = Form2->Image1->picture().graphic();
        EXPECT_TRUE(frozen == nullptr || frozen->isEmpty()) << "the picker still holds the frozen screen";
    }
    // The cut is the main picture's own.
    const platform::Bitmap* picture = Form1->Image1->picture().graphic();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(100, 50));
}

TEST_P(HeldBetweenCaptures, HiddenWindowsKeepTheirSurfacesOnlyWhereTheWindowingSystemAsksIt)
{
    const bool frees = GetParam().freesHiddenSurfaces;
    const auto settled = [&](const QWidget* window) {
        // Let go once the hide has been handled: by the events it queued.
        QCoreApplication::sendPostedEvents();
        return surfaceGone(window) == frees;
    };
    bool mainWindowSettled = false;
    ProgramWindows::capture([&] {
        mainWindowSettled = settled(Form1);
        drag(Form2->Image1, QPoint(10, 10), QPoint(110, 60));
    });
    EXPECT_TRUE(mainWindowSettled) << "the main window hidden during the capture";
    EXPECT_TRUE(settled(Form2)) << "the picker once closed";

    // Shown again, a window that let its surface go has a new one, with
    // what it showed before.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    EXPECT_FALSE(surfaceGone(Form1));
    ASSERT_NE(Form1->Image1->picture().graphic(), nullptr);
    EXPECT_EQ(Form1->Image1->picture().graphic()->size(), QSize(100, 50));
    ProgramWindows::capture([&] {
        EXPECT_FALSE(surfaceGone(Form2));
        drag(Form2->Image1, QPoint(20, 20), QPoint(60, 40));
    });
    EXPECT_EQ(Form1->Image1->picture().graphic()->size(), QSize(40, 20));
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldBetweenCaptures,
                         ::testing::Values(Case{"SurfacesKept", false}, Case{"SurfacesFreed", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
