// Writes the seed inputs of the fuzz targets: valid frames made by the
// protocol's own functions, and the edge cases the link tests use.
//   makeseeds <corpus folder>
#include "commandframe.h"
#include "hextext.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>

#include <cstdio>

namespace {

// The corpus folder from the command line is set once in main before any seed is written, and
// every path below starts with it.
QString root;

// Seeds built as protocol hex text go through this to become the raw bytes a target reads.
QByteArray bytes(const QString &hex)
{
    QByteArray b;
    hexTextToBytes(hex, b);
    return b;
}

void write(const QString &target, const QString &name, const QByteArray &data)
{
    // Makes the target's subfolder on each call. A file that cannot be opened or fully written is
    // reported, and the rest are still written.
    QDir().mkpath(root + QLatin1Char('/') + target);
    QFile f(root + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// One datagram of the targets' input: length (top bit: another sender), bytes.
QByteArray datagram(const QByteArray &b, bool fromOther = false)
{
    // The size sits in the low seven bits, so a datagram must stay under 128 bytes; a 5-byte
    // datagram from another sender starts with 0x85.
    return QByteArray(1, char(b.size() | (fromOther ? 0x80 : 0))) + b;
}

// Builds a read-back reply as hex text. The header's first two digits come first, then a body of
// the header's remaining digits, one record per window (number k+1, then left, top, right,
// bottom), the resolution byte and 00. The CRC covers the body alone.
QString readBack(int windows, int resolution, const QString &header = QStringLiteral("5511"))
{
    QString body = header.mid(2);
    for (int k = 0; k < windows; ++k) {
        // Windows sit three to a row, 640 by 360 apart, so k = 4 gives x = 640, y = 360 and right
        // and bottom at 1278 and 718.
        const int x = 640 * (k % 3), y = 360 * (k / 3);
        body += byteToHex(k + 1) + wordToHex(x) + wordToHex(y) + wordToHex(x + 638) + wordToHex(y + 358);
    }
    body += byteToHex(resolution) + QStringLiteral("00");
    return header.left(2) + body + crc16Hex(body);
}

// Flips the lowest bit of the last hex digit, inside the CRC, so the frame keeps its length but
// fails its check: a gives b, and 0 gives 1.
QString flipLastBit(QString hex)
{
    const int v = hexDigitValue(hex.at(hex.size() - 1)) ^ 1;
    hex[hex.size() - 1] = QString::number(v, 16).at(0);
    return hex;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeseeds <corpus folder>\n");
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);

    const QString rb4 = readBack(4, 0), rb9 = readBack(9, 1);
    const QString ack1 = ackFrameText(1, true), nak1 = ackFrameText(1, false);

    write("hextext", "frame", bytes(commandFrame(QStringLiteral("ab"), 1)));
    // The same frame as text in several spellings, then text of odd length with a non-hex digit.
    write("hextext", "text-upper", QByteArray("55AB01CCAA"));
    write("hextext", "text-spaced", QByteArray("55 ab 01cc aa"));
    write("hextext", "text-odd-nonhex", QByteArray("5g123"));
    write("hextext", "digits", QByteArray("313233343536373839"));

    write("address", "ip-hex", QByteArray("0201a8c0"));
    write("address", "ip-hex-upper", QByteArray("6401A8C0"));
    write("address", "ip-dotted", QByteArray("192.168.1.2"));
    write("address", "ip-dotted-spaces", QByteArray(" 10.0.0.255 "));
    write("address", "ip-bad-part", QByteArray("192.168.256.-1.x"));
    // Port seeds are four raw bytes, unlike the address seeds above, which are text.
    write("address", "port-8234", bytes(QStringLiteral("0000202a")));
    write("address", "port-1024", bytes(QStringLiteral("00000400")));
    write("address", "port-65536", bytes(QStringLiteral("00010000")));

    write("readback", "valid-4", bytes(rb4));
    write("readback", "valid-9", bytes(rb9));
    write("readback", "text-valid-4", rb4.toLatin1());
    write("readback", "bad-crc", bytes(flipLastBit(rb4)));
    // The other header's second byte also enters the body, so the CRC still matches and only the
    // header is wrong.
    write("readback", "bad-header", bytes(readBack(4, 0, QStringLiteral("5512"))));
    // Two hex digits short, which is one byte less than the valid reply.
    write("readback", "short", bytes(rb4.left(82)));
    write("readback", "ack", bytes(ack1));

    // Each ack seed is the expected sequence byte followed by the frame, for both answers at both
    // ends of the byte range.
    for (const int seq : {0, 1, 254, 255}) {
        const QByteArray s(1, char(seq));
        write("ack", QStringLiteral("accept-%1").arg(seq), s + bytes(ackFrameText(seq, true)));
        write("ack", QStringLiteral("reject-%1").arg(seq), s + bytes(ackFrameText(seq, false)));
    }
    write("ack", "amid-bytes", QByteArray(1, 1) + bytes(QStringLiteral("005510023e3eff")));
    write("ack", "second-digit", QByteArray(1, 1) + bytes(QStringLiteral("05510023e3e0")));
    write("ack", "own-number", QByteArray(1, 1) + bytes(QStringLiteral("551001") + crc16Hex(QStringLiteral("1001"))));
    write("ack", "bad-crc", QByteArray(1, 1) + bytes(QStringLiteral("5510023e3f")));
    write("ack", "text", QByteArray(1, 1) + QByteArray("xx5510023e3eyy"));

    write("slot", "whole", QByteArray(1, 1) + datagram(bytes(ack1)));
    // Four hex digits are two bytes, so a ten-digit acknowledgement splits into two bytes and
    // three bytes.
    write("slot", "split-2-3", QByteArray(1, 1) + datagram(bytes(ack1.left(4))) + datagram(bytes(ack1.mid(4))));
    write("slot", "split-second-digit", QByteArray(1, 1) + datagram(bytes(QStringLiteral("055100")))
                                            + datagram(bytes(QStringLiteral("23e3e0"))));
    // The accept comes flagged as another sender's, so the device's only answer here is the
    // reject.
    write("slot", "other-sender", QByteArray(1, 1) + datagram(bytes(ack1), true) + datagram(bytes(nak1)));
    write("slot", "seq-255", QByteArray(1, char(255)) + datagram(bytes(ackFrameText(255, true))));
    write("slot", "after-readback", QByteArray(1, 1) + datagram(bytes(rb4)) + datagram(bytes(ack1)));

    // Version seeds have no leading sequence byte. Explicit sizes keep the NUL and what follows
    // it, where the C string constructor would stop.
    write("version", "text-nul", datagram(QByteArray("V1.0\0tail", 9)));
    write("version", "utf8", datagram(QString::fromUtf8("版本 1.2").toUtf8()));
    write("version", "frame-and-text", datagram(bytes(ack1)) + datagram(QByteArray("MV-9 2.31")));
    write("version", "other-sender", datagram(QByteArray("V9"), true) + datagram(QByteArray("V1")));
    write("version", "nul-first", datagram(QByteArray("\0abc", 4)));
    write("version", "acks-together", datagram(bytes(ack1 + nak1)));
    write("version", "ack-split", datagram(bytes(ack1.left(4))) + datagram(bytes(ack1.mid(4))));
    write("version", "ack-then-text", datagram(bytes(ackFrameText(255, true)) + QByteArray("V1.0")));
    write("version", "text-then-readback", datagram(QByteArray("V1.0") + bytes(rb4)));
    // Sixty hex digits are thirty bytes, so the reply arrives in two datagrams before the text.
    write("version", "readback-split-text", datagram(bytes(rb9.left(60))) + datagram(bytes(rb9.mid(60)))
                                                + datagram(QByteArray("V2")));
    // A device answering late in halves: the rest of one reply, then the
    // start of the next; a stray frame start before the text.
    write("version", "readback-rest-and-start", datagram(bytes(rb4.mid(21))) + datagram(bytes(rb4.left(21))));
    write("version", "stray-before-text", datagram(QByteArray("\x55\x10V1.0")));

    // 6 + 7 + 4 + 18 bytes make 35, the size Search accepts as a reply.
    QByteArray reply = bytes(QStringLiteral("001a2b3c4d5e") + QStringLiteral("00").repeated(7)
                             + QStringLiteral("6401a8c0") + QStringLiteral("00").repeated(18));
    write("search", "reply", datagram(reply));
    // The host's own copy is flagged as another sender's, and the second copy is one byte short at
    // 34.
    write("search", "own-broadcast", datagram(reply, true) + datagram(reply.left(34)));
    write("search", "request", datagram(bytes(QStringLiteral("30313233343536373839").repeated(4))));

    // Serial: request, earlier frames, deliveries.
    write("spcontrol", "ack", QByteArray("\0\0", 2) + datagram(bytes(ack1)));
    // The first of the two leading bytes is 0 for the ack seeds, 1 for the read-back seeds and 2
    // for the version seeds.
    write("spcontrol", "ack-255", QByteArray("\0\xfe", 2) + datagram(bytes(ackFrameText(255, true))));
    write("spcontrol", "rejected-and-accepted", QByteArray("\0\0", 2) + datagram(bytes(nak1 + ack1)));
    write("spcontrol", "ack-of-previous", QByteArray("\0\1", 2) + datagram(bytes(ack1)));
    write("spcontrol", "readback-4", QByteArray("\1\0", 2) + datagram(bytes(rb4.left(40)))
                                         + datagram(bytes(rb4)));
    write("spcontrol", "readback-9", QByteArray("\1\0", 2) + datagram(bytes(rb9)));
    write("spcontrol", "readback-bad-crc", QByteArray("\1\0", 2) + datagram(bytes(flipLastBit(rb4))));
    write("spcontrol", "version", QByteArray("\2\0", 2) + datagram(QByteArray("V1")) + datagram(QByteArray("V1.0\0x", 6)));
    write("spcontrol", "version-late-ack", QByteArray("\2\0", 2) + datagram(bytes(ack1))
                                               + datagram(bytes(ack1) + QByteArray("V1.0")));
    write("spcontrol", "version-late-readback", QByteArray("\2\0", 2) + datagram(bytes(rb4)));
    write("spcontrol", "version-stray-bytes", QByteArray("\2\0", 2) + datagram(QByteArray("\x55\x10V1.0")));

    // Store seeds start with a 0 byte, then the name text; explicit lengths keep that leading NUL.
    write("store", "plain", QByteArray("\0Studio A", 9));
    write("store", "utf8", QByteArray(1, 0) + QString::fromUtf8("演播室 1").toUtf8());
    write("store", "quote", QByteArray("\0it's \"x\"; drop", 16));
    write("store", "comma", QByteArray("\0a,b", 4));
    return 0;
}
