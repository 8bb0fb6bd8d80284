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
    // Errors: on Windows, if GetVersionExA cannot be found in Kernel32, creation throws
    // std::runtime_error naming both, and every static method below passes it on. Nothing is
    // stored then; the next call tries again. An exception must not leave a Qt slot or event
    // handler (that ends the process), so a caller reached from the event loop catches it.
    // A failing GetVersionExA is not an error: the numbers are then 0 and the build "0".
    static const OSVersionInfo &sharedInstance();

    static qint64 MajorVersion();
    static qint64 MinorVersion();
    static QString BuildVersion();
    // "Windows" + " " + major + "." + minor + " (" + build + ")", numbers in plain decimal.
    static QString VersionString();

    // Asks the operating system (see sharedInstance for the errors).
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
};
