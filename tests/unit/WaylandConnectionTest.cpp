// The program's own connection to a Wayland compositor, against a socket
// that is no compositor.
#include "core/PlatformError.h"
#include "wayland/WaylandDisplay.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(WaylandConnection, ACompositorThatHangsUpGivesAClearError)
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("wayland-0")).toLocal8Bit();
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed first, so the path copied with one byte to spare stays terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    // Listening starts before the client does, so its connect is queued even if the thread has not
    // reached accept.
    ASSERT_EQ(0, listen(listener, 1));
    // Takes the connection and drops it unanswered.
    std::thread hangUp([listener] { close(accept(listener, nullptr, nullptr)); });

    try {
        // The constructor itself must throw; getting past it is the failure.
        platform::WaylandDisplay display(path.constData());
        FAIL() << "a connection to nothing";
    } catch (const platform::PlatformError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("与桌面 Wayland 合成器的连接已断开"))) << error.what();
    }
    // The thread uses the listener, so it has to end before the socket is closed.
    hangUp.join();
    close(listener);
}

} // namespace
