/*
 * Decides whether the file at a path can serve for settings, and keeps the reason in m_problem
 * when it cannot. On Unix the constructor examines the path, opens it, confirms that both steps
 * met the same file, then checks owner and permissions; the first failure ends the checks. The
 * descriptor stays open until destruction, and isStillAt and keepToOwner rely on the identity and
 * mode noted at opening. Elsewhere only the attributes of the path are asked.
 */
#include "settingsfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kLink = QStringLiteral("它是一个符号链接");
const QString kFolder = QStringLiteral("它是一个文件夹，不是文件");
const QString kNotAFile = QStringLiteral("它不是普通文件");
const QString kReadOnly = QStringLiteral("这个文件不可写");

} // namespace

#ifdef Q_OS_UNIX

SettingsFile::SettingsFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat at
    {
    };
    // lstat does not follow a link, so a link is seen as itself and refused below.
    if (::lstat(name.constData(), &at) != 0) {
        m_problem
            = QStringLiteral("无法读取它（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (S_ISLNK(at.st_mode)) {
        m_problem = kLink;
        return;
    }
    if (S_ISDIR(at.st_mode)) {
        m_problem = kFolder;
        return;
    }
    if (!S_ISREG(at.st_mode)) {
        m_problem = kNotAFile;
        return;
    }
    // Not blocking: something swapped in meanwhile may be a FIFO.
    m_fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st
    {
    };
    // A failed open skips fstat, so errno still belongs to the call that failed.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        m_problem
            = QStringLiteral("无法读取它（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Device and inode together identify a file; a difference means the path was replaced between
    // lstat and open.
    if (!S_ISREG(st.st_mode) || st.st_dev != at.st_dev || st.st_ino != at.st_ino) {
        m_problem = QStringLiteral("它在打开时被换掉了");
        return;
    }
    // Noted before the remaining checks, so isStillAt can recognise even a file that is then
    // refused.
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_mode = st.st_mode;
    if (st.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("它属于另一个用户");
        return;
    }
    // The owner's write permission is taken away on purpose, and counts even for a user whom
    // the system would let write anyway (root).
    if (!(st.st_mode & S_IWUSR) || ::access(name.constData(), W_OK) != 0) {
        m_problem = kReadOnly;
        return;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    struct stat dir
    {
    };
    // Creating or replacing an entry in a folder takes write and search permission on it. stat
    // follows links here, so a linked folder is judged by its target.
    if (::stat(folder.constData(), &dir) != 0
        || (dir.st_uid == ::geteuid() && !(dir.st_mode & S_IWUSR))
        || ::access(folder.constData(), W_OK | X_OK) != 0) {
        m_problem = QStringLiteral("它所在的文件夹不可写");
    }
}

SettingsFile::~SettingsFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SettingsFile::isThere(const QString &path)
{
    struct stat at
    {
    };
    // Only ENOENT counts as absent. A path that cannot be examined, for example with EACCES,
    // counts as there, and so does a dangling link.
    return ::lstat(QFile::encodeName(path).constData(), &at) == 0 || errno != ENOENT;
}

bool SettingsFile::isStillAt(const QString &path) const
{
    struct stat at
    {
    };
    // The open descriptor keeps the inode from being reused, so equal numbers mean the same file.
    return m_fd >= 0 && ::lstat(QFile::encodeName(path).constData(), &at) == 0
           && S_ISREG(at.st_mode) && quint64(at.st_dev) == m_device
           && quint64(at.st_ino) == m_inode;
}

void SettingsFile::keepToOwner() const
{
    // Mode 0644 becomes 0600, while 0600 has no group or other bits and is left alone. fchmod
    // changes the opened file, whatever the path now names.
    if (m_fd >= 0 && (m_mode & (S_IRWXG | S_IRWXO)))
        ::fchmod(m_fd, m_mode & S_IRWXU);
}

#else

// Windows: links and folders are told apart by their attributes; the user's profile already
// keeps the file to its owner.
SettingsFile::SettingsFile(const QString &path)
{
    const QFileInfo info(path);
    // Links and junctions are tested first, because isDir and isFile look through a link at its
    // target.
    if (info.isSymLink() || info.isJunction())
        m_problem = kLink;
    else if (info.isDir())
        m_problem = kFolder;
    else if (!info.isFile())
        m_problem = kNotAFile;
    else if (!info.isWritable())
        m_problem = kReadOnly;
}

SettingsFile::~SettingsFile() = default;

bool SettingsFile::isThere(const QString &path)
{
    const QFileInfo info(path);
    // exists() is false for a link whose target is gone, so links are asked for separately.
    return info.exists() || info.isSymLink();
}

bool SettingsFile::isStillAt(const QString &path) const
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

void SettingsFile::keepToOwner() const
{}

#endif

// Writes to why only when the result is false, and then it must not be null.
bool SettingsFile::usable(QString *why) const
{
    if (m_problem.isEmpty())
        return true;
    *why = m_problem;
    return false;
}
