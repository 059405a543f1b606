// A command slot's receive path: the acknowledgement may come split over
// datagrams, beside other traffic and beside other senders. The first input
// byte is the frame's sequence number; the rest are datagrams.
#include "fuzzsupport.h"
#include "setscence.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int seq = data[0];
    const QString accept = hexOf(refAck(seq, true));

    SetScence task;
    int stops = 0;
    int misses = 0;
    QObject::connect(&task, &SetScence::timeToStop, [&stops](int) { ++stops; });
    QObject::connect(&task, &SetScence::missDevice, [&misses](int) { ++misses; });
    task.setIndex(3);
    task.init(5, deviceIp(), QStringLiteral("55ab01ccaa"), seq);

    // Accepted at the datagram that completes the expected frame in what the
    // device has sent, and only then.
    QByteArray fromDevice;
    bool taken = false;
    for (const Datagram &d : datagrams(data + 1, size - 1)) {
        task.recvMsg(d.bytes, d.fromOther ? otherIp() : deviceIp());
        if (!d.fromOther)
            fromDevice += d.bytes;
        taken = taken || hexOf(fromDevice).contains(accept);
        FUZZ_CHECK(stops == (taken ? 1 : 0));
    }
    FUZZ_CHECK(misses == 0);
    return 0;
}
