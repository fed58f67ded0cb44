/*
 * Tests the steps of a start that come before any window: reading the options, the help and
 * version texts, turning the application id into a D-Bus object path, and the attempt to hand the
 * start over to a running program. The hand-over tests work by changing environment variables,
 * which belong to the whole process, so a scoped guard puts them back after each case.
 */
#include "CommandLine.h"
#include "MakerInfo.h"
#include "dbus/ApplicationPath.h"
#include "dbus/HandOver.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

CommandLine readWords(std::vector<const char*> words)
{
    // The reader gets its words as main does, with the program's name at index 0. The vector is
    // taken by value, so the caller's table stays as it is.
    words.insert(words.begin(), "pintravo");
    return readCommandLine(int(words.size()), words.data());
}

TEST(CommandLine, ReadsTheProgramsOwnOptionsAndIgnoresTheRest)
{
    // A row holds the words, then the expected help, version, capture and dbusActivated. The flags
    // are independent: the last row sets two at once.
    const struct {
        std::vector<const char*> words;
        bool help, version, capture, dbusActivated;
    } cases[] = {
        {{}, false, false, false, false},
        {{"--capture"}, false, false, true, false},
        {{"-iconic", "--capture", "-maximized"}, false, false, true, false},
        {{"--help"}, true, false, false, false},
        {{"--version"}, false, true, false, false},
        {{"--dbus-activated"}, false, false, false, true},
        // Near misses and strangers are not options of the program.
        {{"-capture", "--Capture", "--capture=1", "capture", "--", "-h", "/tmp/shot.png"}, false, false, false, false},
        {{"--help", "--capture"}, true, false, true, false},
    };
    for (const auto& c : cases) {
        const CommandLine line = readWords(c.words);
        // Names the row in a failure message; for the row without words it is empty.
        std::string shown;
        for (const char* word : c.words)
            shown += std::string(word) + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.capture, c.capture);
        EXPECT_EQ(line.dbusActivated, c.dbusActivated);
    }
}

TEST(CommandLine, TheUsageNamesEveryOption)
{
    const std::string usage = usageText();
    for (const char* option : {"--capture", "-iconic", "-maximized", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The whole text is compared, including the single space and the closing newline.
    EXPECT_EQ(versionText(), std::string(maker::Product) + " " + maker::Version + "\n");
}

TEST(ApplicationPath, FollowsTheApplicationId)
{
    EXPECT_EQ(platform::applicationObjectPath("example.morvalen.Pintravo"), "/example/morvalen/Pintravo");
    // Dots become slashes. The hyphen turns into an underscore because a D-Bus object path allows
    // only letters, digits and underscores between its slashes.
    EXPECT_EQ(platform::applicationObjectPath("org.example.screen-shot"), "/org/example/screen_shot");
}

// Sets an environment variable for the scope; unset where `value` is null.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
    {
        // Copied before the variable is changed, since the pointer from getenv may not survive
        // setenv. An empty optional records that the variable was not set, which is different from
        // set but empty.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Not copied, so the name must outlive the object; the callers here pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Where there is no session bus to ask, the start is the program itself: at
// once, without starting a bus of its own.
TEST(HandOver, WithoutASessionBusTheStartRunsAlone)
{
    // Has to exist and hold no socket, so that this case differs from the one without a runtime
    // folder. It must also outlive the table, which points into its string.
    const std::filesystem::path runtime = std::filesystem::temp_directory_path() / "pintravo-handover-runtime";
    std::filesystem::create_directories(runtime);
    const struct {
        const char* what;
        const char* address;
        const char* runtimeDir;
        const char* id;
    } cases[] = {
        {"the bus turned off", "disabled:", nullptr, maker::ApplicationId},
        {"a bus address that leads nowhere", "unix:path=/nonexistent/bus", nullptr, maker::ApplicationId},
        {"a bus address of nonsense", "%%%", nullptr, maker::ApplicationId},
        {"no address, and no bus socket in the runtime folder", nullptr, runtime.c_str(), maker::ApplicationId},
        {"no address and no runtime folder", nullptr, nullptr, maker::ApplicationId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables are set or cleared in each case, so the session bus of the machine
        // running the tests cannot answer. They are restored at the end of the loop body, before
        // the next case begins.
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(platform::handOver(c.id, "capture").outcome, platform::HandOverResult::NoBus);
    }
    std::filesystem::remove_all(runtime);
}

} // namespace
