#pragma once

// Running other programs and forked children from tests that have no Qt
// application (the unit tests).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct CommandResult {
    int exitCode = -1;     // -1: could not be started or did not exit normally
    QByteArray output;     // what it wrote to its standard output
};

// Runs argv[0] (searched in PATH) and waits for it. Its standard error goes
// to the test's own.
inline CommandResult runCommand(const std::vector<std::string>& argv)
{
    CommandResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[65536];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, got);
    close(pipeFds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// Runs `body` in a forked child (whose limits, identity and signals the body
// may change freely) and returns the text the body returned. A child that
// dies gives "child died".
inline std::string inChildProcess(const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& failure) {
            text = std::string("exception: ") + failure.what();
        }
        const char* at = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t put = write(pipeFds[1], at, left);
            if (put <= 0)
                break;
            at += put;
            left -= size_t(put);
        }
        _exit(0); // no test framework or leak check in the child
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    close(pipeFds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "child died";
    return text;
}

inline QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The names in a folder, sorted, without "." and "..".
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
