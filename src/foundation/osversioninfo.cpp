#include "osversioninfo.h"

#include "osversion_query.h"

OSVersionInfo::OSVersionInfo()
    : OSVersionInfo(queryOsVersion())
{}

OSVersionInfo::OSVersionInfo(const RawOsVersion &raw)
    : m_major(raw.major)
    , m_minor(raw.minor)
    , m_buildPhase(QString::number(raw.build))
    , m_text(QString::fromStdString(osVersionText(raw)))
{}

const OSVersionInfo &OSVersionInfo::sharedInstance()
{
    // A throwing constructor leaves the static uninitialised, so a later call retries the query.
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

QString OSVersionInfo::versionString() const
{
    return m_text;
}
