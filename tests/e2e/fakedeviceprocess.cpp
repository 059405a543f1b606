/*
 * Runs the fake-device program in the device namespace through `ip netns exec` and talks to it by
 * lines: start waits for its "ready", setMode writes one mode line and reads one reply, stop ends
 * it. Device addresses count up from the QUOR_DEV_FIRST_IP environment value.
 */
#include "fakedeviceprocess.h"

#include <QHostAddress>

FakeDeviceProcess::~FakeDeviceProcess()
{
    stop();
}

QString FakeDeviceProcess::deviceAddress(int i)
{
    const quint32 first = QHostAddress(qEnvironmentVariable("QUOR_DEV_FIRST_IP")).toIPv4Address();
    return QHostAddress(first + quint32(i)).toString();
}

bool FakeDeviceProcess::start(const QString &program, int count, const QString &recordFile)
{
    if (qEnvironmentVariableIsEmpty("QUOR_DEVNS"))
        return false;
    // Standard error goes to the test's own, so readLine sees only the program's reply lines.
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("ip"),
                 {QStringLiteral("netns"), QStringLiteral("exec"), qEnvironmentVariable("QUOR_DEVNS"), program,
                  QStringLiteral("--first"), deviceAddress(0), QStringLiteral("--count"), QString::number(count),
                  QStringLiteral("--record"), recordFile});
    return m_proc.waitForStarted(5000) && m_proc.waitForReadyRead(10000)
            && m_proc.readLine().trimmed() == "ready";
}

bool FakeDeviceProcess::setMode(int i, const QString &mode, int arg)
{
    const QString line = QStringLiteral("mode %1 %2 %3\n").arg(deviceAddress(i), mode).arg(arg);
    if (m_proc.write(line.toLatin1()) < 0 || !m_proc.waitForBytesWritten(3000))
        return false;
    // The reply may already be buffered; only wait when no whole line is there.
    if (!m_proc.canReadLine() && !m_proc.waitForReadyRead(3000))
        return false;
    return m_proc.readLine().trimmed() == "ok";
}

void FakeDeviceProcess::stop()
{
    if (m_proc.state() == QProcess::NotRunning)
        return;
    m_proc.terminate();
    // SIGTERM lets the program finish its record; kill only after 3 s.
    if (!m_proc.waitForFinished(3000)) {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
}
