#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A stand-in for the desktop's `xdg-open`, put first in PATH for the whole test
// program (Qt looks the opener up once, at the first web address it opens).
// Each call records its address and then holds on until the test releases it,
// like a browser that is slow to start: a caller that waited for it would still
// be waiting.
class StandInBrowser {
public:
    static StandInBrowser& instance()
    {
        static StandInBrowser browser;
        return browser;
    }

    // The addresses opened so far, in the order the calls recorded them.
    QStringList opened() const { return lines(QStringLiteral("opened")); }
    // The addresses of the calls that have ended.
    QStringList finished() const { return lines(QStringLiteral("finished")); }

    // Lets every call end, waits until they have, and forgets them.
    void releaseAndClear()
    {
        QFile(path(QStringLiteral("go"))).open(QIODevice::WriteOnly);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished().size() == opened().size(); }, 10000))
            << "calls of the stand-in browser did not end";
        for (const char* name : {"opened", "finished", "go"})
            QFile::remove(path(QString::fromLatin1(name)));
    }

    // Waits for `count` recorded calls, then a moment longer for any call
    // beyond them, and returns what was recorded.
    QStringList settle(int count)
    {
        if (QTest::qWaitFor([&] { return opened().size() >= count; }, 10000))
            QTest::qWait(300);
        return opened();
    }

private:
    StandInBrowser()
    {
        QFile script(path(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "exec </dev/null >/dev/null 2>&1\n"
                     "dir=$(dirname \"$0\")\n"
                     "printf '%s\\n' \"$1\" >>\"$dir/opened\"\n"
                     "n=0\n"
                     "while [ ! -e \"$dir/go\" ] && [ $n -lt 200 ]; do sleep 0.1; n=$((n + 1)); done\n"
                     "printf '%s\\n' \"$1\" >>\"$dir/finished\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QStringList lines(const QString& name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};
