// Hex text to bytes and back, and the CRC over both forms.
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
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));

    // Bytes -> text -> bytes is the identity, in either case and with a
    // space before any pair (here before each odd byte).
    const QString hex = bytesToHexText(raw);
    FUZZ_CHECK(hex == hexOf(raw));
    QByteArray back;
    hexTextToBytes(hex, back);
    FUZZ_CHECK(back == raw);
    hexTextToBytes(hex.toUpper(), back);
    FUZZ_CHECK(back == raw);
    QString spaced;
    for (int i = 0; i < hex.size(); i += 2) {
        if (quint8(raw.at(i / 2)) & 1)
            spaced += QLatin1Char(' ');
        spaced += hex.mid(i, 2);
    }
    hexTextToBytes(spaced, back);
    FUZZ_CHECK(back == raw);

    FUZZ_CHECK(crc16(raw) == refCrc(raw));
    FUZZ_CHECK(crc16Hex(hex) == QStringLiteral("%1").arg(refCrc(raw), 4, 16, QLatin1Char('0')));

    // Any text: text of hex digits alone, of even length, comes back as its
    // lower-case self; other characters count as 0 and never grow the bytes.
    for (const QString &text : {QString::fromLatin1(raw), QString::fromUtf8(raw)}) {
        QByteArray bytes;
        hexTextToBytes(text, bytes);
        FUZZ_CHECK(bytes.size() <= text.size() / 2);
        bool allHex = text.size() % 2 == 0;
        for (const QChar c : text)
            allHex = allHex && isHexDigit(c);
        if (allHex)
            FUZZ_CHECK(bytesToHexText(bytes) == text.toLower());
        if (!text.contains(QLatin1Char(' '))) {
            FUZZ_CHECK(bytes.size() == text.size() / 2);
            for (int i = 0; i < bytes.size(); ++i) {
                const int value = refNibble(text.at(2 * i)) << 4 | refNibble(text.at(2 * i + 1));
                FUZZ_CHECK(quint8(bytes.at(i)) == value);
            }
        }
        FUZZ_CHECK(crc16Hex(text) == QStringLiteral("%1").arg(refCrc(bytes), 4, 16, QLatin1Char('0')));
    }
    return 0;
}
