// Device addresses and ports as the search reply and the configuration
// command carry them.
#include "fuzzsupport.h"
#include "hextext.h"

#include <QRegularExpression>
#include <QStringList>

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), int(size));
    static const QRegularExpression dotted(
        QStringLiteral("^(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})$"));

    for (const QString &text : {QString::fromLatin1(raw), QString::fromUtf8(raw)}) {
        // Eight digits, last octet first, to a dotted address: always four
        // decimal fields; an unreadable pair is 0.
        const QString ip = hexToIp(text);
        const QRegularExpressionMatch m = dotted.match(ip);
        FUZZ_CHECK(m.hasMatch());
        for (int field = 0; field < 4; ++field) {
            const int pos = 6 - 2 * field;
            int expected = 0;
            if (pos + 1 < text.size() && isHexDigit(text.at(pos)) && isHexDigit(text.at(pos + 1)))
                expected = refNibble(text.at(pos)) * 16 + refNibble(text.at(pos + 1));
            FUZZ_CHECK(m.captured(field + 1).toInt() == expected);
        }
        bool eightHex = text.size() >= 8;
        for (int i = 0; eightHex && i < 8; ++i)
            eightHex = isHexDigit(text.at(i));
        if (eightHex)
            FUZZ_CHECK(ipToHex(ip) == text.left(8).toLower());

        // Any text: two digits for every part it splits into.
        const QString hex = ipToHex(text);
        FUZZ_CHECK(hex.size() == 2 * text.simplified().split(QLatin1Char('.')).size());
        for (const QChar c : hex)
            FUZZ_CHECK(isHexDigit(c) && !c.isUpper());
    }

    if (size >= 4) {
        // A dotted address from four bytes, also with outer whitespace, and back.
        const QString ip = QStringLiteral("%1.%2.%3.%4").arg(data[0]).arg(data[1]).arg(data[2]).arg(data[3]);
        const QString hex = hexOf(bytesOf({data[3], data[2], data[1], data[0]}));
        FUZZ_CHECK(ipToHex(ip) == hex);
        FUZZ_CHECK(ipToHex(QStringLiteral(" \t") + ip + QStringLiteral("\n")) == hex);
        FUZZ_CHECK(hexToIp(hex) == ip);

        // Ports: 1025..65535 as four digits, low byte first; nothing otherwise.
        const int port = int(quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3]);
        for (const int p : {port, port & 0x1ffff}) {
            const QString text = portToHex(p);
            if (p >= 1025 && p <= 65535) {
                QByteArray bytes;
                hexTextToBytes(text, bytes);
                FUZZ_CHECK(text.size() == 4 && bytes == bytesOf({p & 0xff, p >> 8}));
                FUZZ_CHECK(text == hexOf(bytes));
            } else {
                FUZZ_CHECK(text.isEmpty());
            }
        }
    }
    return 0;
}
