#pragma once

// The version of Windows the application runs on, read once per process. Its text form is the
// "system" field of both logins. On other systems the numbers come from the system's own version
// query, and the text keeps the form the service expects: "Windows <major>.<minor> (<build>)".

#include <QString>
#include <QtGlobal>

struct RawOsVersion;

class OSVersionInfo
{
public:
    // The single instance, created by the first call of this or any of the static methods below
    // and kept for the life of the process. Creation is thread-safe.
    //
    // On a Windows without GetVersionExA in Kernel32 the version cannot be read: the numbers are
    // then 0 and the build "0", and readVersionString gives the reason. A failing GetVersionExA
    // is no error: the numbers are 0 as well.
    static const OSVersionInfo &sharedInstance();

    static qint64 MajorVersion();
    static qint64 MinorVersion();
    static QString BuildVersion();
    // "Windows" + " " + major + "." + minor + " (" + build + ")", numbers in plain decimal.
    static QString VersionString();
    // VersionString, or false with the reason the version cannot be read (naming the function
    // and the module). A login sends nothing then.
    static bool readVersionString(QString *text, QString *error);

    // Asks the operating system.
    OSVersionInfo();
    explicit OSVersionInfo(const RawOsVersion &raw);

    qint64 pMajorVersion() const { return m_major; }
    qint64 pMinorVersion() const { return m_minor; }
    QString pBuildPhase() const { return m_buildPhase; }
    // VersionString of this instance.
    QString versionString() const;

private:
    qint64 m_major = 0;
    qint64 m_minor = 0;
    QString m_buildPhase;
    // Built by osVersionText, which the Windows test program run under Wine shares.
    QString m_text;
    // Why the operating system could not be asked; empty when it was.
    QString m_error;
};
