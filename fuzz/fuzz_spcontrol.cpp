// The serial controller's receive handling: a command's acknowledgement, a
// read-back reply and a version text, as the port worker delivers them.
#include "commandframe.h"
#include "fuzzsupport.h"
#include "spcontrol.h"

using namespace fuzz;

namespace {

struct Outcomes
{
    int acks = 0, misses = 0, readBackFails = 0, versionFails = 0;
    QStringList readBacks, versions;
    QStringList frames;
    int total() const
    {
        return acks + misses + readBackFails + versionFails + readBacks.size() + versions.size();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    return 0;
}

// Input: the request (first byte, modulo 3), the number of frames the link
// has sent before it (second byte), then the deliveries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] % 3;
    const QVector<Datagram> deliveries = datagrams(data + 2, size - 2);

    // No port is open: what the controller would write comes to the target,
    // and the deliveries go to its handlers directly.
    SpControl ctl;
    SpControl *control = &ctl;
    Outcomes outcomes;
    Outcomes *out = &outcomes;
    QObject::connect(control, &SpControl::getAck, [out] { ++out->acks; });
    QObject::connect(control, &SpControl::missDevice, [out] { ++out->misses; });
    QObject::connect(control, &SpControl::readBackSuccess, [out](QString t) { out->readBacks << t; });
    QObject::connect(control, &SpControl::readBackFail, [out] { ++out->readBackFails; });
    QObject::connect(control, &SpControl::versionSuccess, [out](QString t) { out->versions << t; });
    QObject::connect(control, &SpControl::versionFail, [out] { ++out->versionFails; });
    QObject::connect(control, &SpControl::controlReadySend, [out](QString f) { out->frames << f; });

    for (int i = 0; i < data[1]; ++i)
        control->frameing(QStringLiteral("ab"));
    const int seq = (data[1] + 1) & 0xff;
    if (kind == 0)
        control->setBorder(1);
    else if (kind == 1)
        control->readBack(1);
    else
        control->sendVersion();
    // Replies reach the controller queued, behind what the request's start
    // posted: let that pass first, as the event loop would.
    QCoreApplication::sendPostedEvents(control, QEvent::MetaCall);

    // One frame went out, carrying the next number and a CRC that holds.
    FUZZ_CHECK(out->frames.size() == 1);
    const QByteArray frame = QByteArray::fromHex(out->frames.first().toLatin1());
    FUZZ_CHECK(refIsFrame(frame) && quint8(frame.at(frame.size() - 3)) == seq);

    if (kind == 0) {
        // The first delivery decides: accepted only when it holds the
        // accepting frame of this number and not the rejecting one.
        for (const Datagram &d : deliveries)
            control->recvAck(d.bytes);
        if (!deliveries.isEmpty()) {
            const QString hex = hexOf(deliveries.first().bytes);
            const bool accepted = hex.contains(hexOf(refAck(seq, true)))
                    && !hex.contains(hexOf(refAck(seq, false)));
            FUZZ_CHECK(out->total() == 1 && out->acks == (accepted ? 1 : 0));
        }
    } else if (kind == 1) {
        // The first valid reply ends the request with its fields; anything
        // else waits for the time-out.
        QString expected;
        for (const Datagram &d : deliveries) {
            control->saveReadBackInfo(d.bytes);
            if (expected.isEmpty() && refReadBackWindows(d.bytes))
                expected = refLayoutInfo(d.bytes);
        }
        if (expected.isEmpty())
            FUZZ_CHECK(out->total() == 0);
        else
            FUZZ_CHECK(out->total() == 1 && out->readBacks == QStringList{expected});
    } else {
        // The time-out decides, on the text of the last delivery (which
        // holds all bytes since the request). What the text may hold, not
        // how frames are cut out of it: only printable characters, only
        // bytes that came, no whole frame; plain text is reported as it
        // came, and an unprintable byte that no frame can take away leaves
        // no version.
        for (const Datagram &d : deliveries)
            control->saveVersion(d.bytes);
        FUZZ_CHECK(out->total() == 0);
        control->noVersion();
        FUZZ_CHECK(out->total() == 1);
        const QByteArray last = deliveries.isEmpty() ? QByteArray() : deliveries.last().bytes;
        if (out->versions.size() == 1) {
            const QString text = out->versions.first();
            FUZZ_CHECK(!text.isEmpty() && refPrintable(text));
            FUZZ_CHECK(isSubsequence(text.toUtf8(), last));
            FUZZ_CHECK(!holdsDeviceFrame(text.toUtf8()));
        }
        if (isPlainText(last))
            FUZZ_CHECK(last.isEmpty() ? out->versionFails == 1
                                      : out->versions == QStringList{QString::fromUtf8(last)});
        if (holdsUnprintableByte(last) && !last.contains(char(0x55)))
            FUZZ_CHECK(out->versionFails == 1);
    }
    return 0;
}
