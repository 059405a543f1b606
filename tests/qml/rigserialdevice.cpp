/*
 * Plays the device end of a pseudo-terminal on a thread of its own. start() creates a
 * FakeSerialDevice there, and each burst of bytes restarts a quiet timer. When that timer fires,
 * answer() treats the new bytes as one frame and replies according to the mode, the code byte and
 * the stored scenes or version. The setters and getters run on the test thread and share state
 * with answer() and its deferred replies only under guard.
 */
#include "rigserialdevice.h"

#include "fakedevice.h"
#include "fakeserialdevice.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>
#include <QTimer>

RigSerialDevice::~RigSerialDevice()
{
    // The port, socat and the timer go with the thread's last deferred
    // deletions, on the thread that made them.
    thread.quit();
    thread.wait();
}

bool RigSerialDevice::start()
{
    if (context)
        return false;
    context = new QObject;
    context->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, context, &QObject::deleteLater);
    thread.start();
    bool ok = false;
    // BlockingQueuedConnection holds this thread until open() has run on the device's thread, so
    // ok may live on this stack and the port names are already set when start() returns.
    QMetaObject::invokeMethod(context, [this, &ok]() { ok = open(); }, Qt::BlockingQueuedConnection);
    return ok;
}

void RigSerialDevice::endLink()
{
    if (device)
        QMetaObject::invokeMethod(context, [this]() { device->endLink(); }, Qt::BlockingQueuedConnection);
}

void RigSerialDevice::setMode(const QString &mode)
{
    QMutexLocker locker(&guard);
    deviceMode = mode;
}

QStringList RigSerialDevice::frames() const
{
    QMutexLocker locker(&guard);
    return rx;
}

void RigSerialDevice::clearFrames()
{
    QMutexLocker locker(&guard);
    rx.clear();
    readBacks.clear();
}

void RigSerialDevice::setScene(int scene, const QByteArray &frame)
{
    QMutexLocker locker(&guard);
    scenes.insert(scene, frame);
}

void RigSerialDevice::setVersion(const QByteArray &text)
{
    QMutexLocker locker(&guard);
    version = text;
}

void RigSerialDevice::setAnswerDelay(int ms)
{
    QMutexLocker locker(&guard);
    // Never below QuietMs: answer() already runs QuietMs after the last byte and then waits only
    // delay - QuietMs more, so 100 gives a further 70 ms timer.
    answerDelayMs = qMax(QuietMs, ms);
}

void RigSerialDevice::setLateReadBack(int nth, int ms)
{
    QMutexLocker locker(&guard);
    // Counted from the requests seen so far: with 4 already seen, nth 1 gives 5, which the very
    // next request matches.
    lateNth = nth > 0 ? readBacksSeen + nth : 0;
    lateMs = ms;
}

void RigSerialDevice::setInTurn(bool one)
{
    QMutexLocker locker(&guard);
    inTurn = one;
}

QStringList RigSerialDevice::readBackLog() const
{
    QMutexLocker locker(&guard);
    return readBacks;
}

bool RigSerialDevice::open()
{
    device = new FakeSerialDevice(context);
    if (!device->start())
        return false;
    portFolder = device->folder();
    portName = device->hostName();
    // A frame arrives whole or in a few quick reads; a short quiet
    // time ends it.
    auto *quiet = new QTimer(context);
    quiet->setSingleShot(true);
    quiet->setInterval(QuietMs);
    QObject::connect(quiet, &QTimer::timeout, context, [this]() { answer(); });
    // Every chunk restarts the single-shot timer, so answer() runs once, QuietMs after the last
    // byte of a burst.
    QObject::connect(device, &FakeSerialDevice::bytesReceived, quiet, QOverload<>::of(&QTimer::start));
    return true;
}

void RigSerialDevice::answer()
{
    const QByteArray all = device->received();
    const QByteArray frame = all.mid(seen.size());
    seen = all;
    // seen already includes these bytes, so a fragment under five bytes is dropped rather than
    // joined to the next one.
    if (frame.size() < 5)
        return;
    QMutexLocker locker(&guard);
    QByteArray reply;
    const quint8 code = quint8(frame.at(1));
    int delay = answerDelayMs;
    int scene = 0;
    if (code == 0xa6) {
        // The byte's hex digits are read as a decimal number: 0x12 gives "12", so scene 12.
        scene = QString::number(quint8(frame.at(2)), 16).toInt();
        if (++readBacksSeen == lateNth)
            delay = qMax(QuietMs, lateMs);
        // answer() runs QuietMs after the last byte, so subtracting it dates the request by its
        // last byte.
        readBacks << QStringLiteral("asked %1 at %2").arg(scene).arg(device->elapsedMs() - QuietMs);
    }
    if (deviceMode == QLatin1String("silent"))
        reply.clear();
    else if (code == 0xa6)
        reply = scenes.value(scene);
    else if (code == 0xff)
        reply = version;
    else
        reply = FakeDevice::ackFor(quint8(frame.at(frame.size() - 3)), deviceMode != QLatin1String("reject"));
    const QString hex = QString::fromLatin1(frame.toHex());
    qint64 later = delay - QuietMs;
    if (inTurn) {
        const qint64 now = device->elapsedMs();
        // Replies start no earlier than the previous one went out. With now 1000, busyUntilMs 1050
        // and delay 100, at is 1150 and the wait is 150 ms; with nothing pending, 970 + 100 gives
        // a 70 ms wait.
        const qint64 at = qMax(now - QuietMs, busyUntilMs) + delay;
        later = at - now;
        busyUntilMs = at;
    }
    if (later > 0) {
        // The device takes its time: other frames may come and be answered
        // meanwhile, each at its own time.
        QTimer::singleShot(int(later), Qt::PreciseTimer, context, [this, reply, hex, scene]() {
            // reply, hex and scene are captured by value, so later frames cannot change them, and
            // the frame enters rx only here, once its answer is out.
            if (!reply.isEmpty())
                device->write(reply);
            QMutexLocker locker(&guard);
            rx << hex;
            if (scene > 0 && !reply.isEmpty())
                readBacks << QStringLiteral("answered %1 at %2").arg(scene).arg(device->elapsedMs());
        });
        return;
    }
    if (!reply.isEmpty())
        device->write(reply);
    rx << hex;
    if (scene > 0 && !reply.isEmpty())
        readBacks << QStringLiteral("answered %1 at %2").arg(scene).arg(device->elapsedMs());
}
