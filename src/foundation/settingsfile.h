#pragma once

#include <QString>

// The settings file as it is found at its path before SQLite opens it. It can be the settings
// file when it is a regular file, not a link, of the user's own, that the user can write, in a
// folder the user can write (SQLite makes its journal beside it). The file is held open from
// the check on, so that its mode is changed on the file that was checked, never through a link
// or on something put there since.
class SettingsFile
{
public:
    explicit SettingsFile(const QString &path);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // Whether anything is at path, a link that leads nowhere included.
    static bool isThere(const QString &path);

    // True when the file can be the settings file; otherwise false, with the reason in words
    // for the user.
    bool usable(QString *why) const;
    // Whether path still names the file that was checked.
    bool isStillAt(const QString &path) const;
    // Takes from group and others what they may do with the file: one copied in, or restored
    // from a backup, is its owner's alone again.
    void keepToOwner() const;

private:
    QString m_problem;
#ifdef Q_OS_UNIX
    int m_fd = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    uint m_mode = 0;
#endif
};
