#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// The signals that ask a program to end (SIGTERM from a session or `kill`,
// SIGINT from a terminal, SIGHUP when the terminal or session goes), taken
// from the signal handler into the event loop through a pipe, so that the
// program ends the usual way: `requested` is raised there, and the program
// quits its event loop and tears down as when its main window closes.
//
// Also ignores SIGXFSZ for the whole program: a file grown past the
// process's size limit then fails to be written (EFBIG) instead of ending
// the program with the picture in it.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

signals:
    void requested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
