// The read-back reply: its test, its window fields, and the network task
// that waits for it. Every expectation comes from the frame layout through
// the support's own hex and CRC code.
#include "commandframe.h"
#include "fuzzsupport.h"
#include "hextext.h"
#include "readback.h"

#include <algorithm>

using namespace fuzz;

namespace {

// Window count of a reply given as text: 84 or 174 digits, "5511" first,
// and the last four digits the CRC of digits 2 .. n-5 as lower-case text.
int refTextWindows(const QString &text)
{
    const int n = text.size();
    if ((n != 84 && n != 174) || !text.startsWith(QLatin1String("5511")))
        return 0;
    if (text.mid(n - 4) != crcHexOf(refHexToBytes(text.mid(2, n - 6))))
        return 0;
    return n == 84 ? 4 : 9;
}

void expectReply(const QString &text, int windows, const QByteArray &bytes)
{
    FUZZ_CHECK(readBackWindowCount(text) == windows);
    const QString info = readBackToLayoutInfo(text);
    if (windows == 0)
        FUZZ_CHECK(info.isEmpty());
    else
        FUZZ_CHECK(info == refLayoutInfo(bytes));
}

// A valid reply of 4 or 9 windows whose bytes between the header and the CRC
// come from the input (zeros where it runs out).
QByteArray wellFormed(const QByteArray &raw, int windows)
{
    const int n = windows == 4 ? 42 : 87;
    QByteArray b = bytesOf({0x55, 0x11}) + raw.left(n - 4);
    b.append(QByteArray(n - 2 - b.size(), '\0'));
    const quint16 crc = refCrc(b.mid(1));
    return b + bytesOf({crc >> 8, crc & 0xff});
}

// The same text with the letters of digits 4 .. n-5 in capitals where the
// mask's bits say so (all of them without a mask); the readers take either
// case, while the CRC field stays as sent.
QString withCapitals(const QString &hex, const QByteArray &mask)
{
    QString out = hex;
    for (int i = 4; i < out.size() - 4; ++i) {
        const bool upper = mask.isEmpty() || (quint8(mask.at((i / 8) % mask.size())) >> (i % 8)) & 1;
        if (upper)
            out[i] = out.at(i).toUpper();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));

    // Received bytes: two lower-case digits a byte; a reply exactly when
    // length, header and CRC are right, and then the fields are its own.
    const QString hex = bytesToHexText(raw);
    FUZZ_CHECK(hex == hexOf(raw));
    const int windows = refReadBackWindows(raw);
    expectReply(hex, windows, raw);

    // The same bytes taken as text.
    const QString text = QString::fromLatin1(raw);
    const int textWindows = refTextWindows(text);
    FUZZ_CHECK(readBackWindowCount(text) == textWindows);
    const QString textInfo = readBackToLayoutInfo(text);
    if (textWindows == 0)
        FUZZ_CHECK(textInfo.isEmpty());
    else if (std::all_of(text.begin(), text.end(), isHexDigit))
        FUZZ_CHECK(textInfo == refLayoutInfo(refHexToBytes(text)));
    else
        FUZZ_CHECK(textInfo.split(QLatin1Char(',')).size() == 4 * textWindows + 1);

    // A reply made valid from the input: taken in either case of its
    // digits, and refused once any one bit of it is changed.
    const QByteArray reply = wellFormed(raw, size && (data[0] & 1) ? 9 : 4);
    const int replyWindows = refReadBackWindows(reply);
    FUZZ_CHECK(replyWindows != 0);
    const QString replyHex = bytesToHexText(reply);
    expectReply(replyHex, replyWindows, reply);
    expectReply(withCapitals(replyHex, raw), replyWindows, reply);
    QByteArray changed = reply;
    const int bit = size ? int(data[size - 1] | data[size / 2] << 8) % (8 * reply.size()) : 0;
    changed[bit / 8] = char(changed.at(bit / 8) ^ (1 << (bit % 8)));
    expectReply(bytesToHexText(changed), 0, changed);

    // The task takes the reply whole from its device only, once, and only
    // after its own request (scene 1, number 7) has left the socket.
    Readback task;
    QStringList got;
    QObject::connect(&task, &Readback::getReadBack, [&got](QString i) { got << i; });
    task.init(deviceIp(), 1, 7);
    task.recvMsg(raw, deviceIp());
    FUZZ_CHECK(got.isEmpty());
    const QString request = QStringLiteral("55a60107") + crcHexOf(refHexToBytes(QStringLiteral("a60107")));
    task.sentMsg(deviceIp(), Readback::devicePort, request);
    task.recvMsg(raw, otherIp());
    FUZZ_CHECK(got.isEmpty());
    task.recvMsg(raw, deviceIp());
    task.recvMsg(raw, deviceIp());
    FUZZ_CHECK(got.size() == (windows ? 1 : 0));
    if (windows)
        FUZZ_CHECK(got.first() == refLayoutInfo(raw));
    return 0;
}
