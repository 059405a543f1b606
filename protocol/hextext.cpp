/*
 * Turns hex text into bytes and back, formats numbers, IPv4 addresses and ports as fixed-width
 * hex, and computes a table-driven CRC-16. The table is built once at compile time; crc16 uses it
 * to handle a whole byte per step, and crc16Hex reads hex text through hexTextToBytes before
 * taking the CRC. Address and port helpers write their bytes last first.
 */
#include "hextext.h"

#include <QStringList>

#include <array>

namespace {

// Entry i is the register after eight shift-and-xor steps with 0x1021, starting from i in the high
// byte.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // The 32-bit register lets bits shift past bit 15 without harm; only bit 15 is tested, and
        // the mask below drops the higher bits.
        quint32 reg = quint32(i) << 8;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1;
        table[size_t(i)] = quint16(reg & 0xffff);
    }
    return table;
}

// Built by the compiler: read-only data, nothing to initialise at run time,
// so concurrent first use from several threads is safe.
constexpr std::array<quint16, 256> crcTable = makeCrcTable();
static_assert(crcTable[1] == 0x1021, "crc table");
static_assert(crcTable[255] == 0x1ef0, "crc table");

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

QString fixedHex(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

} // namespace

QString byteToHex(int n)
{
    if (n < 0 || n > 0xff)
        return QStringLiteral("00");
    return fixedHex(n, 2);
}

QString wordToHex(int n)
{
    if (n < 0 || n > 0xffff)
        return QStringLiteral("0000");
    return fixedHex(n, 4);
}

quint16 crc16(const QByteArray &bytes)
{
    quint16 reg = 0xffff;
    for (const char ch : bytes) {
        // The register's high byte xored with the input byte picks the entry; the cast on the next
        // line drops the byte shifted out.
        const quint8 index = quint8((reg >> 8) ^ quint8(ch));
        reg = quint16((reg << 8) ^ crcTable[index]);
    }
    return reg;
}

QString crc16Hex(const QString &hex)
{
    QByteArray bytes;
    hexTextToBytes(hex, bytes);
    return fixedHex(crc16(bytes), 4);
}

void hexTextToBytes(const QString &hex, QByteArray &bytes)
{
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    const int len = hex.size();
    int i = 0;
    while (i < len) {
        // A space is skipped only where a pair would begin, so "0a 1b" gives 0x0a, 0x1b, but "a b"
        // pairs 'a' with the space and gives 0xa0.
        if (hex.at(i) == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        if (i + 1 >= len)
            break;
        bytes.append(char((hexDigitValue(hex.at(i)) << 4) | hexDigitValue(hex.at(i + 1))));
        i += 2;
    }
}

QString bytesToHexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString hexToIp(const QString &hex)
{
    QStringList octets;
    for (int pos = 6; pos >= 0; pos -= 2) {
        int value = 0;
        if (pos + 1 < hex.size() && isHexDigit(hex.at(pos)) && isHexDigit(hex.at(pos + 1)))
            value = hexDigitValue(hex.at(pos)) * 16 + hexDigitValue(hex.at(pos + 1));
        octets << QString::number(value);
    }
    return octets.join(QLatin1Char('.'));
}

QString ipToHex(const QString &ip)
{
    const QStringList parts = ip.simplified().split(QLatin1Char('.'));
    QString out;
    for (int i = parts.size() - 1; i >= 0; --i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok, 10);
        out += ok ? byteToHex(value) : QStringLiteral("00");
    }
    return out;
}

QString portToHex(int port)
{
    if (port <= 1024 || port > 0xffff)
        return QString();
    // Swaps the two bytes: 8234 is 0x202a, which becomes 0x2a20, giving "2a20".
    return wordToHex(((port & 0xff) << 8) | (port >> 8));
}

int hexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 0;
}
