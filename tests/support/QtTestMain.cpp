// main() of the test programs that need Qt's application object: the program's
// own application object, started as the program starts it, over whatever
// platform the test runs on (offscreen for widget tests, Xvfb for X tests).
#include "Startup.h"
#include "application/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    platform::Application application(argc, argv);
    prepareApplication(application);
    return RUN_ALL_TESTS();
}
