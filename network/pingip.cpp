/*
 * PingIp decides whether an address answers a ping. init keeps the two addresses and schedules
 * ping, which moves itself onto the task's thread, runs once, marks the end and emits one of two
 * signals. run starts the program and reads its output.
 */
#include "pingip.h"

#include <QDebug>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include "pingcommand.h"

PingIp::PingIp(QObject *parent)
    : QObject(parent)
{
}

PingIp::~PingIp() = default;

void PingIp::init(QString hostIp, QString devIp)
{
    this->hostIp = hostIp;
    this->devIp = devIp;
    // The timer is made here, before the task is moved; ping() itself makes
    // sure it runs on the task's thread.
    QTimer::singleShot(1, this, SLOT(ping()));
}

void PingIp::ping()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "ping", Qt::QueuedConnection);
        return;
    }
    // A second call, from the timer or from a queued call, finds done set and does nothing.
    if (done)
        return;
    done = true;

    const bool used = run();
    qDebug().noquote() << (used ? QStringLiteral("this ip had Used ") : QStringLiteral("this ip not Used ")) + devIp;
    // The end is marked before the signal is emitted, so a receiver already sees hasFinished true.
    end.reach(this);
    if (used)
        emit hadUsed();
    else
        emit notUse();
}

bool PingIp::run()
{
    // Anything but a plain dotted address counts as free and starts nothing.
    if (!isDottedIpv4(devIp))
        return false;

    const QString program = pingProgram();
    const QStringList arguments = pingArguments(hostIp, devIp);
    qDebug().noquote() << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));

    QProcess process;
    process.setProcessEnvironment(pingEnvironment());
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(startWait))
        return false;
    process.waitForFinished(finishWait);
    QByteArray output = process.readAllStandardOutput();
    // The output is cut at its first NUL before it is judged.
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    return pingOutputShowsReply(QString::fromUtf8(output));
}
