// main() of the benchmarks: the program's application object, started as the
// program starts it (on X or Wayland when DISPLAY or WAYLAND_DISPLAY is set,
// else offscreen), then Google Benchmark.
#include "Startup.h"
#include "application/Application.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application application(argc, argv);
    prepareApplication(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
