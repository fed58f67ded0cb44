#include "RestoreToken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

// A portal's token is a short printable word (a UUID on the portals seen);
// anything else in the file is not one.
bool plausibleToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > 256)
        return false;
    for (const char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

} // namespace

QString RestoreToken::load() const
{
    if (m_file.isEmpty())
        return {};
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray token = file.read(257).trimmed();
    return plausibleToken(token) ? QString::fromLatin1(token) : QString();
}

void RestoreToken::store(const QString& token) const
{
    if (m_file.isEmpty())
        return;
    if (!plausibleToken(token.toLatin1())) {
        forget();
        return;
    }
    // The folder is the user's alone: the token opens their screen.
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(token.toLatin1() + '\n');
    file.commit();
}

void RestoreToken::forget() const
{
    if (!m_file.isEmpty())
        QFile::remove(m_file);
}

QString restoreTokenFile(const QString& programId)
{
    if (programId.isEmpty() || programId.contains(QLatin1Char('/')) || programId.startsWith(QLatin1Char('.')))
        return {};
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state)) { // the basedir rules: a relative value is to be ignored
        const QString home = QDir::homePath();
        if (home.isEmpty() || home == QDir::rootPath())
            return {};
        state = home + QStringLiteral("/.local/state");
    }
    return state + QLatin1Char('/') + programId + QStringLiteral("/screencast-restore-token");
}

} // namespace platform
