// The version request's receive path: the text is what the device sent up to
// each datagram's first NUL; protocol frames and other senders are no part
// of it, nor acknowledgements and read-back replies within or across the
// device's datagrams.
#include "commandframe.h"
#include "fuzzsupport.h"
#include "version.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Version task;
    QStringList texts;
    int fails = 0;
    QObject::connect(&task, &Version::getVersionSig, [&texts](QString t) { texts << t; });
    QObject::connect(&task, &Version::noVersionSig, [&fails] { ++fails; });
    task.init(deviceIp(), 9);

    QVector<QByteArray> pieces;
    for (const Datagram &d : datagrams(data, size)) {
        const bool frame = refIsFrame(d.bytes);
        FUZZ_CHECK(Version::isDeviceFrame(d.bytes) == frame);
        // The reply as laid out: UTF-8 up to its first NUL byte, the whole
        // datagram when it holds none, once device frames are cut out.
        FUZZ_CHECK(versionText(d.bytes) == refVersionText({d.bytes}));
        if (!d.fromOther && !frame)
            pieces << d.bytes;
        task.recvMsg(d.bytes, d.fromOther ? otherIp() : deviceIp());
    }
    const QString expected = refVersionText(pieces);
    // Its three ticks: the request, a pause, the decision.
    for (int tick = 0; tick < 4; ++tick)
        task.sendMsg();
    FUZZ_CHECK(texts.size() + fails == 1);
    if (expected.isEmpty())
        FUZZ_CHECK(fails == 1);
    else
        FUZZ_CHECK(texts.size() == 1 && texts.first() == expected);
    return 0;
}
