#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString &applicationFilePath, const QString &lockFolder,
                               const QString &session)
{
    const QString folder = lockFolder.isEmpty() ? defaultLockFolder() : lockFolder;
    QDir().mkpath(folder);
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
    // XDG_RUNTIME_DIR (or Qt's 0700 fallback): nobody else can place a lock there.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
#endif
}

bool SingleInstance::isRunning()
{
    if (m_checked)
        return m_running;
    m_checked = true;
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
