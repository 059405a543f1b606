#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
// Whoever can write to a folder can put a lock in it first (and so keep the
// program from ever starting) or put a link where the lock goes. So the lock
// lives only in a real folder (not a link) owned by this user, closed to
// everybody else, whose parent nobody else can rename it out of.
bool parentKeepsFolder(const QString &folder)
{
    struct stat st;
    const QByteArray parent = QFile::encodeName(QFileInfo(folder).absolutePath());
    if (stat(parent.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return false;
    // In a shared folder with the sticky bit only the owner may rename.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

bool isPrivateFolder(const QString &folder)
{
    struct stat st;
    if (lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0
        && parentKeepsFolder(folder);
}

// An absolute path without "." or ".." parts nor a trailing "/", so that
// lstat looks at the folder itself and not at what a link names.
QString cleanAbsolute(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    return QDir::cleanPath(path);
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString &applicationFilePath, const QString &lockFolder,
                               const QString &session)
{
    QString folder = lockFolder;
    if (folder.isEmpty())
        folder = defaultLockFolder();
    else
        QDir().mkpath(folder);
    if (folder.isEmpty())
        return;
    m_lockFileName = QDir(folder).filePath(
        QStringLiteral("quorbalent-%1.lock").arg(instanceKey(applicationFilePath, session)));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::instanceKey(const QString &applicationFilePath, const QString &session)
{
    QString identity = QDir::cleanPath(QFileInfo(applicationFilePath).absoluteFilePath());
#ifdef Q_OS_WIN
    // Windows paths name the same file whatever their letter case.
    identity = QDir::toNativeSeparators(identity).toLower();
#endif
    // The same path in another login session is another instance.
    identity += QLatin1Char('\n') + session;
    return QString::fromLatin1(
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString SingleInstance::currentSession()
{
#ifdef Q_OS_WIN
    DWORD id = 0;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &id))
        return QStringLiteral("session-%1").arg(id);
    return QStringLiteral("session-unknown");
#else
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty())
        return QStringLiteral("session-") + id;
    return QStringLiteral("user-%1").arg(getuid());
#endif
}

QString SingleInstance::defaultLockFolder()
{
#ifdef Q_OS_WIN
    // The temporary folder belongs to the user on Windows.
    return QDir::tempPath();
#else
    const QString runtime = cleanAbsolute(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString home = cleanAbsolute(QDir::homePath());
    if (home.isEmpty() || home == QDir::rootPath())
        return QString();
    const QString own = home + QStringLiteral("/.quorbalent");
    if (!parentKeepsFolder(own))
        return QString();
    // Made closed from the start; an existing one is taken only as it is,
    // not opened up or repaired, since others may have put files in it.
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    return isPrivateFolder(own) ? own : QString();
#endif
}

bool SingleInstance::isRunning()
{
    if (m_checked)
        return m_running;
    m_checked = true;
    if (m_lockFileName.isEmpty()) {
        qDebug() << "no private folder for the instance lock, starting without the single-instance guard";
        return m_running;
    }
    m_lock.reset(new QLockFile(m_lockFileName));
    // A lock stays valid for as long as its holder runs, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_running = false;
    } else {
        // Only a lock held by a live process means another instance; any other
        // failure (an unwritable folder) must not keep the program from starting.
        m_running = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
    }
    return m_running;
}
