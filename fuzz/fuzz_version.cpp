// The version request's receive path: the text is what the device sent up to
// each datagram's first NUL; protocol frames and other senders are no part
// of it.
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

    QString expected;
    for (const Datagram &d : datagrams(data, size)) {
        const bool frame = refIsFrame(d.bytes);
        FUZZ_CHECK(Version::isDeviceFrame(d.bytes) == frame);
        // The reply as laid out: UTF-8 up to its first NUL byte, the whole
        // datagram when it holds none.
        int end = 0;
        while (end < d.bytes.size() && d.bytes.at(end) != '\0')
            ++end;
        const QString reply = QString::fromUtf8(d.bytes.constData(), end);
        FUZZ_CHECK(versionText(d.bytes) == reply);
        if (!d.fromOther && !frame)
            expected += reply;
        task.recvMsg(d.bytes, d.fromOther ? otherIp() : deviceIp());
    }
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
