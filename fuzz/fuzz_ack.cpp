// The accepting and rejecting acknowledgement tests. The first input byte is
// the sequence number of the frame that waits; the rest is what came back.
#include "commandframe.h"
#include "fuzzsupport.h"
#include "hextext.h"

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
    const QByteArray received(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString accept = hexOf(refAck(seq, true));
    const QString reject = hexOf(refAck(seq, false));

    FUZZ_CHECK(ackFrameText(seq, true) == accept);
    FUZZ_CHECK(ackFrameText(seq, false) == reject);

    // Taken if and only if the expected frame is in the text, at any digit;
    // never for another number, a wrong CRC or upper-case digits.
    for (const QString &text : {bytesToHexText(received), QString::fromLatin1(received)}) {
        FUZZ_CHECK(isAcceptingAck(text, seq) == text.contains(accept));
        FUZZ_CHECK(isRejectingAck(text, seq) == text.contains(reject));
    }
    return 0;
}
