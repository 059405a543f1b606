// Two hundred scene commands to two hundred devices that answer at once:
// prints how long the slowest acknowledgement took after its call and how
// long the event loop of the controller's thread was held up meanwhile.
// Exits non-zero only when a command is not acknowledged exactly once.

#include "fakedevice.h"
#include "udpcontrol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

const int Commands = UdpControl::SlotCount;
const int Rounds = 3;
const qint64 BoundMs = 3000;

struct Round {
    qint64 callsMs = 0;       // the burst of calls, one pass of the loop
    qint64 slowestMs = 0;     // slowest acknowledgement after its own call
    qint64 stallMs = 0;       // longest gap between loop passes, calls excluded
    qint64 medianMs = 0;      // median acknowledgement after its call
    qint64 sendLateMs = 0;    // latest first datagram at a device after its call
    int acks = 0;
    int misses = 0;
    bool once = true;
};

Round runRound(UdpControl &control, const FakeDeviceGroup &devices)
{
    Round round;
    QVector<qint64> calledAt(Commands, -1);
    QVector<int> answers(Commands, 0);
    QVector<qint64> took;
    for (int i = 0; i < Commands; ++i)
        devices.at(i)->clearFrames();

    QMetaObject::Connection ack = QObject::connect(&control, &UdpControl::getAck, [&](int row) {
        ++round.acks;
        ++answers[row];
        took << FakeDevice::clockMs() - calledAt[row];
        round.slowestMs = qMax(round.slowestMs, took.last());
    });
    QMetaObject::Connection miss = QObject::connect(&control, &UdpControl::missDevice, [&](int row) {
        ++round.misses;
        ++answers[row];
    });

    // A 1 ms precise timer shows every pass of the event loop.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    qint64 lastTick = -1;
    bool inCalls = false;
    QObject::connect(&probe, &QTimer::timeout, [&]() {
        const qint64 now = FakeDevice::clockMs();
        if (lastTick >= 0 && !inCalls)
            round.stallMs = qMax(round.stallMs, now - lastTick);
        inCalls = false;
        lastTick = now;
    });
    probe.start();

    QTimer::singleShot(20, [&]() {
        const qint64 start = FakeDevice::clockMs();
        for (int row = 0; row < Commands; ++row) {
            calledAt[row] = FakeDevice::clockMs();
            control.playScence(row, devices.at(row)->ip());
        }
        round.callsMs = FakeDevice::clockMs() - start;
        inCalls = true;
    });

    QElapsedTimer bound;
    bound.start();
    while (round.acks + round.misses < Commands && bound.elapsed() < BoundMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A little longer, so that a second answer to any row would show.
    const qint64 settle = FakeDevice::clockMs();
    while (FakeDevice::clockMs() - settle < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    probe.stop();
    QObject::disconnect(ack);
    QObject::disconnect(miss);
    for (int n : answers)
        round.once = round.once && n == 1;
    std::sort(took.begin(), took.end());
    round.medianMs = took.isEmpty() ? 0 : took.at(took.size() / 2);
    for (int i = 0; i < Commands; ++i) {
        const QList<FakeDevice::Frame> frames = devices.at(i)->frames(FakeDevice::CommandPort);
        if (!frames.isEmpty())
            round.sendLateMs = qMax(round.sendLateMs, frames.first().atMs - calledAt[i]);
    }
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeDeviceGroup devices;
    if (!devices.start(QStringLiteral("127.0.0.2"), Commands)) {
        std::printf("could not bind the fake devices\n");
        return 2;
    }
    UdpControl control;
    control.initPort(QStringLiteral("127.0.0.1"));
    // The command slots report each miss on the debug output; keep it quiet.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    bool ok = true;
    qint64 worstSlowest = 0;
    qint64 worstStall = 0;
    qint64 worstCalls = 0;
    for (int r = 1; r <= Rounds; ++r) {
        const Round round = runRound(control, devices);
        std::printf("round %d: %d acknowledged, %d missed, each row once: %s; calls took %lld ms; "
                    "first datagram at its device at most %lld ms after the call; "
                    "acknowledgement after its call: median %lld ms, slowest %lld ms; "
                    "longest event-loop stall %lld ms\n",
                    r, round.acks, round.misses, round.once ? "yes" : "no",
                    static_cast<long long>(round.callsMs), static_cast<long long>(round.sendLateMs),
                    static_cast<long long>(round.medianMs), static_cast<long long>(round.slowestMs),
                    static_cast<long long>(round.stallMs));
        ok = ok && round.once && round.acks == Commands;
        worstSlowest = qMax(worstSlowest, round.slowestMs);
        worstStall = qMax(worstStall, round.stallMs);
        worstCalls = qMax(worstCalls, round.callsMs);
    }
    std::printf("slowest acknowledgement: %lld ms after its call (aim: within 700 ms)\n"
                "longest event-loop stall while the commands ran: %lld ms (aim: at most 20 ms)\n"
                "the burst of %d calls itself, one thread started per command: up to %lld ms\n",
                static_cast<long long>(worstSlowest), static_cast<long long>(worstStall), Commands,
                static_cast<long long>(worstCalls));
    std::fflush(stdout);
    return ok ? 0 : 1;
}
