// The version request's receive path: the text is what the device sent up to
// each datagram's first NUL, protocol frames and other senders no part of
// it. The checks say what a reported text may hold and when there must be
// one, not how frames are cut out: only printable characters, only bytes the
// device sent, no whole frame; a reply of plain text is reported as sent,
// and a control byte or a byte that no UTF-8 text holds, where no frame can
// take it away, leaves no version at all.
#include "commandframe.h"
#include "fuzzsupport.h"
#include "version.h"

using namespace fuzz;

namespace {

// What any version text, of one datagram or of a whole request, may be.
void checkMayBeVersion(const QString &text, const QByteArray &received)
{
    const QByteArray bytes = text.toUtf8();
    FUZZ_CHECK(refPrintable(text));
    FUZZ_CHECK(isSubsequence(bytes, received));
    FUZZ_CHECK(!holdsDeviceFrame(bytes));
}

} // namespace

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

    QByteArray fromDevice;
    bool allPlain = true;
    bool anyUnprintable = false;
    bool anyHeader = false;
    for (const Datagram &d : datagrams(data, size)) {
        const bool frame = refIsFrame(d.bytes);
        FUZZ_CHECK(Version::isDeviceFrame(d.bytes) == frame);
        checkMayBeVersion(versionText(d.bytes), d.bytes);
        if (isPlainText(d.bytes))
            FUZZ_CHECK(versionText(d.bytes) == QString::fromUtf8(d.bytes));
        else if (holdsUnprintableByte(d.bytes) && !d.bytes.contains(char(0x55)))
            FUZZ_CHECK(versionText(d.bytes).isEmpty());
        if (!d.fromOther && !frame) {
            fromDevice += d.bytes;
            allPlain = allPlain && isPlainText(d.bytes);
            anyUnprintable = anyUnprintable || holdsUnprintableByte(d.bytes);
            anyHeader = anyHeader || d.bytes.contains(char(0x55));
        }
        task.recvMsg(d.bytes, d.fromOther ? otherIp() : deviceIp());
    }
    // Its three ticks: the request, a pause, the decision.
    for (int tick = 0; tick < 4; ++tick)
        task.sendMsg();
    FUZZ_CHECK(texts.size() + fails == 1);
    if (!texts.isEmpty()) {
        FUZZ_CHECK(!texts.first().isEmpty());
        checkMayBeVersion(texts.first(), fromDevice);
    }
    if (allPlain)
        FUZZ_CHECK(fromDevice.isEmpty() ? fails == 1 : texts == QStringList{QString::fromUtf8(fromDevice)});
    if (anyUnprintable && !anyHeader)
        FUZZ_CHECK(fails == 1);
    return 0;
}
