#pragma once

#include <QString>

namespace platform {

// A private folder for what Qt stores in the user's settings (the file
// dialog's history and layout), so that the program keeps no state between
// runs: <temporary folder>/<program>-<pid>-XXXXXX, made at start and removed
// at the end, also when the program ends through exit() (Qt's answer to a
// display connection that broke). What a program killed outright left is
// removed by the next start: the folders of that pattern of the same user
// whose process no longer runs.
class SettingsFolder {
public:
    explicit SettingsFolder(const QString& programName);
    ~SettingsFolder();
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Removes, from `tempFolder`, the folders of `programName` that the same
    // user's processes no longer running left.
    static void removeLeftBehind(const QString& tempFolder, const QString& programName);

private:
    QString m_path;
};

} // namespace platform
