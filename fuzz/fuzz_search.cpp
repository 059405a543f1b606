// The search reply to the device information the interface gets: any
// 35-byte datagram not sent by the host itself, read as MAC and address.
#include "fuzzsupport.h"
#include "search.h"
#include "udpcontrol.h"

using namespace fuzz;

namespace {

const QString HostIp = QStringLiteral("192.168.1.10");
UdpControl *control = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    // A running search, whose end is never delivered: no event loop runs,
    // so the controller takes every reply the target hands it.
    control = new UdpControl;
    control->searchDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Search task;
    task.setHostIp(HostIp);
    QStringList found;
    QObject::connect(&task, &Search::foundDevice, control, &UdpControl::foundDevice);
    const QMetaObject::Connection c = QObject::connect(control, &UdpControl::haveDevice,
                                                       [&found](QString info) { found << info; });

    QStringList expected;
    for (const Datagram &d : datagrams(data, size)) {
        task.recvMsg(d.bytes, d.fromOther ? HostIp : deviceIp());
        if (d.bytes.size() == 35 && !d.fromOther) {
            const QByteArray &b = d.bytes;
            expected << QStringLiteral("%1.%2.%3.%4,%5,8234")
                            .arg(quint8(b.at(16))).arg(quint8(b.at(15)))
                            .arg(quint8(b.at(14))).arg(quint8(b.at(13)))
                            .arg(hexOf(b.left(6)));
        }
        FUZZ_CHECK(found == expected);
    }
    QObject::disconnect(c);
    return 0;
}
