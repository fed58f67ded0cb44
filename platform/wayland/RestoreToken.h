#pragma once

#include <QString>

namespace platform {

// The token with which the desktop portal lets a later screen cast start
// without asking the user again, kept in one file of the user's state
// (`$XDG_STATE_HOME/<program id>/screencast-restore-token`). A token that
// cannot be read or written is simply not there: the portal asks again.
class RestoreToken {
public:
    // `file`: where the token lives; empty: nowhere (the portal asks each time).
    explicit RestoreToken(QString file) : m_file(std::move(file)) {}

    QString load() const;
    void store(const QString& token) const;
    void forget() const;

    const QString& file() const { return m_file; }

private:
    QString m_file;
};

// The token's file for the program with the desktop id `programId`, in the
// user's state folder (`$XDG_STATE_HOME`, else ~/.local/state); empty when
// the id is empty or there is no home.
QString restoreTokenFile(const QString& programId);

} // namespace platform
