#pragma once

#include "CaptureTimes.h"

#include <QString>
#include <optional>
#include <thread>

// Starts the capture the way a desktop's key binding does: a whole new
// process of the program with --capture, which hands the request to the
// running program and ends. Remembers when it started and when it ended.
class CommandStart {
public:
    explicit CommandStart(QString program);
    ~CommandStart();
    CommandStart(const CommandStart&) = delete;
    CommandStart& operator=(const CommandStart&) = delete;

    // Starts `program --capture`; returns the moment it was started.
    LatencyClock::time_point start();

    // Waits for the last start to end; its whole life in milliseconds.
    // Throws CaptureFailed when it ended with a status other than 0.
    double finish();

private:
    QString m_program;
    std::thread m_waiter;
    LatencyClock::time_point m_started;
    LatencyClock::time_point m_ended;
    int m_status = 0;
};
