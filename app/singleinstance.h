#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QLockFile>
#include <QScopedPointer>
#include <QString>

// One running instance per executable path and user session. The first
// instance holds a lock file named after its executable path in a per-user
// folder; a later start of the same path finds it held. A lock left by a
// killed process is taken over, since its holder no longer runs.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &applicationFilePath,
                            const QString &lockFolder = QString());
    ~SingleInstance();

    bool isRunning();

    static QString instanceKey(const QString &applicationFilePath);
    static QString defaultLockFolder();
    QString lockFileName() const { return m_lockFileName; }

private:
    QString m_lockFileName;
    QScopedPointer<QLockFile> m_lock;
    bool m_checked = false;
    bool m_running = false;
};

#endif // SINGLEINSTANCE_H
