// The read-back reply: its test, its window fields, and the network task
// that waits for it.
#include "commandframe.h"
#include "fuzzsupport.h"
#include "hextext.h"
#include "readback.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));

    // Received bytes: accepted exactly when length, header and CRC are right,
    // and then the fields are the reply's own.
    const QString hex = bytesToHexText(raw);
    const int windows = refReadBackWindows(raw);
    FUZZ_CHECK(readBackWindowCount(hex) == windows);
    const QString info = readBackToLayoutInfo(hex);
    if (windows == 0) {
        FUZZ_CHECK(info.isEmpty());
    } else {
        FUZZ_CHECK(info == refLayoutInfo(raw));
        FUZZ_CHECK(info.split(QLatin1Char(',')).size() == 4 * windows + 1);
    }

    // The same bytes taken as text: accepted only with the reply's length,
    // its header and a CRC field that matches.
    const QString text = QString::fromLatin1(raw);
    const int textWindows = readBackWindowCount(text);
    if (textWindows != 0) {
        FUZZ_CHECK(text.size() == (textWindows == 4 ? ReadBackDigits4ch : ReadBackDigits9ch));
        FUZZ_CHECK(text.startsWith(QLatin1String("5511")));
        const int crcPos = text.size() - 4;
        FUZZ_CHECK(text.mid(crcPos) == crc16Hex(text.mid(2, crcPos - 2)));
        FUZZ_CHECK(readBackToLayoutInfo(text).split(QLatin1Char(',')).size() == 4 * textWindows + 1);
    } else {
        FUZZ_CHECK(readBackToLayoutInfo(text).isEmpty());
    }

    // The task takes the reply whole from its device only, and once.
    Readback task;
    QStringList got;
    QObject::connect(&task, &Readback::getReadBack, [&got](QString i) { got << i; });
    task.init(deviceIp(), 1, 7);
    task.recvMsg(raw, otherIp());
    FUZZ_CHECK(got.isEmpty());
    task.recvMsg(raw, deviceIp());
    task.recvMsg(raw, deviceIp());
    FUZZ_CHECK(got.size() == (windows ? 1 : 0));
    if (windows)
        FUZZ_CHECK(got.first() == info);
    return 0;
}
