#ifndef PINGIP_H
#define PINGIP_H

#include <QObject>
#include <QString>

#include "taskend.h"

// Address-in-use test task: runs the platform's ping once on the task's own
// thread and reports whether an echo reply came.
class PingIp : public QObject
{
    Q_OBJECT
public:
    explicit PingIp(QObject *parent = nullptr);
    ~PingIp() override;

    // Whether the task has its final result and has told its thread to quit.
    bool hasFinished() const { return end.reached(); }

    static constexpr int startWait = 30000;
    static constexpr int finishWait = 800;

signals:
    void notUse();
    void hadUsed();

public slots:
    void init(QString hostIp, QString devIp);
    void ping();

private:
    bool run();

    QString hostIp;
    QString devIp;
    bool done = false;
    TaskEnd end;
};

#endif // PINGIP_H
