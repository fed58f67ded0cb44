/*
 * Spawns the program with --capture and lets a thread wait for its end. That thread owns m_ended
 * and m_status until it is joined, so they are read only after a join.
 */
#include "CommandStart.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

CommandStart::CommandStart(QString program)
    : m_program(std::move(program))
{
}

CommandStart::~CommandStart()
{
    // Destroying a joinable std::thread would terminate the whole process.
    if (m_waiter.joinable())
        m_waiter.join();
}

LatencyClock::time_point CommandStart::start()
{
    if (m_waiter.joinable())
        m_waiter.join();
    const QByteArray path = m_program.toLocal8Bit();
    char option[] = "--capture";
    char* argv[] = {const_cast<char*>(path.constData()), option, nullptr};
    pid_t pid = 0;
    m_started = LatencyClock::now();
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0)
        throw CaptureFailed("cannot start " + path.toStdString());
    // Its end is taken the moment it comes, not when the capture is done.
    m_waiter = std::thread([this, pid] {
        int status = 0;
        waitpid(pid, &status, 0);
        m_ended = LatencyClock::now();
        // Death by a signal becomes 128 plus its number: signal 9 gives 137, so finish() throws
        // for it too.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    });
    return m_started;
}

double CommandStart::finish()
{
    if (m_waiter.joinable())
        m_waiter.join();
    if (m_status != 0)
        throw CaptureFailed("the start with --capture ended with status " + std::to_string(m_status));
    return millisecondsBetween(m_started, m_ended);
}
