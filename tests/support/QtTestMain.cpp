// main() of the test programs that need Qt's application object: the program's
// own application object over whatever platform the test runs on (offscreen
// for widget tests, Xvfb for X tests).
#include "MakerInfo.h"
#include "application/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    platform::Application application(argc, argv);
    Application->Initialize();
    Application->setTitle(QString::fromUtf8(maker::Title));
    return RUN_ALL_TESTS();
}
