#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QLockFile>
#include <QScopedPointer>
#include <QString>

// One running instance per executable path and user session. The first
// instance holds a lock file named after its executable path and its login
// session in a per-user folder; a later start of the same path in the same
// session finds it held. A lock left by a killed process is taken over, since
// its holder no longer runs. Without a folder that only this user can change
// there is no guard: isRunning() says so once and answers false.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &applicationFilePath,
                            const QString &lockFolder = QString(),
                            const QString &session = currentSession());
    ~SingleInstance();

    bool isRunning();

    static QString instanceKey(const QString &applicationFilePath,
                               const QString &session = currentSession());
    // The login session this process runs in: on Windows its session id,
    // elsewhere XDG_SESSION_ID when set, else the user.
    static QString currentSession();
    // Off Windows: XDG_RUNTIME_DIR when it is the user's alone, else the
    // program's own 0700 folder in the home folder; empty when neither is.
    static QString defaultLockFolder();
    QString lockFileName() const { return m_lockFileName; }

private:
    QString m_lockFileName;
    QScopedPointer<QLockFile> m_lock;
    bool m_checked = false;
    bool m_running = false;
};

#endif // SINGLEINSTANCE_H
