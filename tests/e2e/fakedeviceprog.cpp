// Fake devices as a program of their own, for tests that run the real
// application: started in the device namespace, they answer as the link
// tests' fake devices do (search, network configuration, scene store,
// read-back, version) and write every datagram they receive to a record
// file, one line each:
//     <ms since start> <device address> <port> <hex text>
// "ready" goes to standard output once every socket is bound; SIGTERM ends
// the program with the record complete. A line on standard input
//     mode <device address> <mode> [<argument>]
// changes how that device answers from then on; "ok" or "bad" answers it.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "fakedevice.h"

namespace {

int signalPair[2];

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("first"), QStringLiteral("First device address."), QStringLiteral("ip")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Number of devices."), QStringLiteral("n"),
                 QStringLiteral("1")});
    p.addOption({QStringLiteral("mode"), QStringLiteral("How commands are answered (Acknowledge, Silent, ...)."),
                 QStringLiteral("mode"), QStringLiteral("Acknowledge")});
    p.addOption({QStringLiteral("record"), QStringLiteral("Record file."), QStringLiteral("file")});
    p.process(app);

    QFile record(p.value(QStringLiteral("record")));
    if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "cannot write the record file\n");
        return 2;
    }
    bool known = false;
    const auto mode = FakeDevice::Mode(QMetaEnum::fromType<FakeDevice::Mode>().keyToValue(
        p.value(QStringLiteral("mode")).toLatin1().constData(), &known));
    const int count = p.value(QStringLiteral("count")).toInt();
    const quint32 first = QHostAddress(p.value(QStringLiteral("first"))).toIPv4Address();
    if (!known || count < 1 || count > 250 || first == 0) {
        fprintf(stderr, "bad arguments\n");
        return 2;
    }

    QList<FakeDevice *> devices;
    for (int i = 0; i < count; ++i) {
        auto *d = new FakeDevice(QHostAddress(first + quint32(i)).toString());
        d->setMode(mode);
        const QString ip = d->ip();
        QObject::connect(d, &FakeDevice::frameReceived, [&record, ip](quint16 port, const QByteArray &bytes) {
            QTextStream s(&record);
            s << FakeDevice::clockMs() << ' ' << ip << ' ' << port << ' ' << bytes.toHex() << '\n';
            s.flush();
            record.flush();
        });
        if (!d->start()) {
            fprintf(stderr, "cannot bind %s\n", qPrintable(ip));
            return 1;
        }
        devices << d;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPair) != 0)
        return 1;
    std::signal(SIGTERM, [](int) {
        char c = 1;
        (void)!::write(signalPair[0], &c, 1);
    });
    QSocketNotifier quitNotifier(signalPair[1], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&devices, &input]() {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QByteArray &line : QByteArray(buf, int(n)).split('\n')) {
            const QList<QByteArray> p = line.simplified().split(' ');
            if (p.size() < 3 || p[0] != "mode")
                continue;
            bool ok = false;
            bool known = false;
            const auto m = FakeDevice::Mode(
                QMetaEnum::fromType<FakeDevice::Mode>().keyToValue(p[2].constData(), &known));
            for (FakeDevice *d : devices) {
                if (known && d->ip() == QString::fromLatin1(p[1])) {
                    d->setMode(m, p.size() > 3 ? p[3].toInt() : 0);
                    ok = true;
                }
            }
            fprintf(stdout, ok ? "ok\n" : "bad\n");
            fflush(stdout);
        }
    });

    fprintf(stdout, "ready\n");
    fflush(stdout);
    const int rc = app.exec();
    qDeleteAll(devices);
    return rc;
}
