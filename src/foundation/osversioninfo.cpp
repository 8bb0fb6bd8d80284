/*
 * Reads the system's version into an immutable shared instance, which the static methods query. A
 * failed query leaves zeros and a reason in m_error, and only readVersionString reports that
 * reason.
 */
#include "osversioninfo.h"

#include "osversion_query.h"

#include <string>

OSVersionInfo::OSVersionInfo()
{
    RawOsVersion raw;
    std::string error;
    // Unreadable, the numbers are 0, as after a failing GetVersionExA.
    const bool read = queryOsVersion(&raw, &error);
    *this = OSVersionInfo(read ? raw : RawOsVersion{});
    // Set after the assignment above, which replaces every member and would clear the reason.
    if (!read)
        m_error = QString::fromStdString(error);
}

OSVersionInfo::OSVersionInfo(const RawOsVersion &raw)
    : m_major(raw.major)
    , m_minor(raw.minor)
    , m_buildPhase(QString::number(raw.build))
    , m_text(QString::fromStdString(osVersionText(raw)))
{}

const OSVersionInfo &OSVersionInfo::sharedInstance()
{
    // Created on the first call, so the system is queried once for all static callers.
    static const OSVersionInfo instance;
    return instance;
}

qint64 OSVersionInfo::MajorVersion()
{
    return sharedInstance().pMajorVersion();
}

qint64 OSVersionInfo::MinorVersion()
{
    return sharedInstance().pMinorVersion();
}

QString OSVersionInfo::BuildVersion()
{
    return sharedInstance().pBuildPhase();
}

QString OSVersionInfo::VersionString()
{
    return sharedInstance().versionString();
}

bool OSVersionInfo::readVersionString(QString *text, QString *error)
{
    const OSVersionInfo &shared = sharedInstance();
    // An empty m_error is the sign of success. On failure text is left untouched, and error may be
    // null.
    if (!shared.m_error.isEmpty()) {
        if (error)
            *error = shared.m_error;
        return false;
    }
    *text = shared.versionString();
    return true;
}

QString OSVersionInfo::versionString() const
{
    return m_text;
}
