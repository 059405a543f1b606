/*
 * Runs socat to link two pseudo-terminals under a temporary folder and opens the device end as a
 * QSerialPort. Each chunk read is recorded with its time on a clock started once the port opens.
 * An optional answerer turns each chunk into a reply that a single-shot timer sends later, queued
 * behind the previous reply when in turn. After stop() or endLink() the port is gone, and writes
 * or pending replies do nothing.
 */
#include "fakeserialdevice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

namespace {

// Names must look like serial device nodes (tty + letters + digits) and differ
// between test processes: QSerialPort locks each base name machine-wide.
QString uniqueStem()
{
    static int counter = 0;
    qint64 pid = QCoreApplication::applicationPid();
    QString letters;
    do {
        // Writes the process ID in base 26, lowest digit first: PID 27 gives "bb", so its first
        // stem is "ttyQbb0".
        letters.append(QChar('a' + int(pid % 26)));
        pid /= 26;
    } while (pid > 0);
    // Only one digit, so a process's eleventh stem repeats its first.
    return QStringLiteral("ttyQ") + letters + QStringLiteral("%1").arg(counter++ % 10);
}

} // namespace

FakeSerialDevice::FakeSerialDevice(QObject *parent)
    : QObject(parent)
{
}

FakeSerialDevice::~FakeSerialDevice()
{
    stop();
}

bool FakeSerialDevice::start()
{
    if (!dir.isValid())
        return false;
    const QString stem = uniqueStem();
    // stem ends in a digit; the host name must end in digits, the device end need not.
    hostLink = stem.left(stem.size() - 1) + QStringLiteral("h") + stem.right(1);
    deviceLink = stem.left(stem.size() - 1) + QStringLiteral("d") + stem.right(1);
    const QString hostPath = dir.filePath(hostLink);
    const QString devicePath = dir.filePath(deviceLink);

    socat.setProgram(QStringLiteral("socat"));
    socat.setArguments({QStringLiteral("pty,raw,echo=0,link=") + hostPath,
                        QStringLiteral("pty,raw,echo=0,link=") + devicePath});
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat.start();
    if (!socat.waitForStarted(3000))
        return false;

    // Bounded wait for socat to make both links.
    QElapsedTimer wait;
    wait.start();
    // Polls every 10 ms and gives up after 3 s, or as soon as socat has exited.
    while (!(QFileInfo::exists(hostPath) && QFileInfo::exists(devicePath))) {
        if (wait.elapsed() > 3000 || socat.state() != QProcess::Running)
            return false;
        QThread::msleep(10);
    }

    devicePort = new QSerialPort(this);
    devicePort->setPortName(devicePath);
    devicePort->setBaudRate(QSerialPort::Baud115200);
    if (!devicePort->open(QIODevice::ReadWrite))
        return false;
    connect(devicePort, &QSerialPort::readyRead, this, &FakeSerialDevice::onReadyRead);
    // Chunk and answer times count from here, once the port is open.
    clock.start();
    return true;
}

void FakeSerialDevice::stop()
{
    if (devicePort) {
        devicePort->close();
        delete devicePort;
        devicePort = nullptr;
    }
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate(); // socat removes its links on a clean exit
        // Terminates first, then kills socat if it has not exited within 2 s.
        if (!socat.waitForFinished(2000)) {
            socat.kill();
            socat.waitForFinished(2000);
        }
    }
}

void FakeSerialDevice::endLink()
{
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        if (!socat.waitForFinished(2000)) {
            socat.kill();
            socat.waitForFinished(2000);
        }
    }
    // Closed before events are handled here again: a hung-up end left open
    // would keep this thread busy.
    stop();
}

void FakeSerialDevice::clearReceived()
{
    rx.clear();
    rxChunks.clear();
    sent.clear();
}

bool FakeSerialDevice::waitForReceived(int count, int timeoutMs)
{
    QElapsedTimer wait;
    wait.start();
    // Events are processed so a queued readyRead reaches onReadyRead; the port must be open, as it
    // is after a successful start().
    while (rx.size() < count && wait.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (rx.size() < count)
            devicePort->waitForReadyRead(10);
    }
    return rx.size() >= count;
}

void FakeSerialDevice::write(const QByteArray &bytes)
{
    if (!devicePort)
        return; // stopped: a late answer has no line left
    devicePort->write(bytes);
    devicePort->flush();
}

void FakeSerialDevice::answerEach(Answerer answer)
{
    answerer = std::move(answer);
}

void FakeSerialDevice::onReadyRead()
{
    const QByteArray bytes = devicePort->readAll();
    if (bytes.isEmpty())
        return;
    rx.append(bytes);
    rxChunks.append({clock.elapsed(), bytes});
    if (answerer) {
        const Answer a = answerer(bytes);
        if (!a.bytes.isEmpty()) {
            const qint64 now = clock.elapsed();
            qint64 due = now + qMax(0, a.afterMs);
            if (oneAtATime) {
                // In turn, the delay counts from the later of now and the last reply: now 100,
                // busyUntilMs 250 and afterMs 50 give due 300.
                due = qMax(now, busyUntilMs) + qMax(0, a.afterMs);
                busyUntilMs = due;
            }
            QTimer::singleShot(int(due - now), Qt::PreciseTimer, this, [this, a] {
                // A reply that falls due after stop() or endLink() finds no port and is neither
                // logged nor written.
                if (!devicePort)
                    return;
                sent.append({clock.elapsed(), a.bytes});
                write(a.bytes);
            });
        }
    }
    // Emitted for every non-empty read, after any reply has been scheduled.
    emit bytesReceived();
}
