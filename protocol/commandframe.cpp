#include "commandframe.h"

#include "hextext.h"

namespace {

// Value of the hex digits hex[pos .. pos+len-1]; a character that is not a
// hex digit counts as 0, as it does when the text is turned into bytes.
int hexField(const QString &hex, int pos, int len)
{
    int value = 0;
    for (int i = pos; i < pos + len; ++i)
        value = value * 16 + hexDigitValue(hex.at(i));
    return value;
}

} // namespace

int nextSeqNum(int &seqNum)
{
    seqNum = seqNum <= 254 ? seqNum + 1 : 0;
    return seqNum;
}

QString commandFrame(const QString &cmd, int seqNum)
{
    const QString body = cmd + byteToHex(seqNum);
    return QStringLiteral("55") + body + crc16Hex(body);
}

QString frameCommand(int &seqNum, const QString &cmd)
{
    return commandFrame(cmd, nextSeqNum(seqNum));
}

QString ackFrameText(int seqNum, bool accepted)
{
    // byteToHex(256) is "00": the reply to frame 255 carries 0.
    const QString body = (accepted ? QStringLiteral("10") : QStringLiteral("e0"))
            + byteToHex(seqNum + 1);
    return QStringLiteral("55") + body + crc16Hex(body);
}

bool isAcceptingAck(const QString &recvHex, int seqNum)
{
    return recvHex.contains(ackFrameText(seqNum, true));
}

bool isRejectingAck(const QString &recvHex, int seqNum)
{
    return recvHex.contains(ackFrameText(seqNum, false));
}

int readBackWindowCount(const QString &recvHex)
{
    int windows = 0;
    if (recvHex.size() == ReadBackDigits4ch)
        windows = 4;
    else if (recvHex.size() == ReadBackDigits9ch)
        windows = 9;
    else
        return 0;

    if (!recvHex.startsWith(QLatin1String("5511")))
        return 0;
    const int crcPos = recvHex.size() - 4;
    if (recvHex.mid(crcPos) != crc16Hex(recvHex.mid(2, crcPos - 2)))
        return 0;
    return windows;
}

QString readBackToLayoutInfo(const QString &recvHex)
{
    const int windows = readBackWindowCount(recvHex);
    if (windows == 0)
        return QString();

    QString info;
    for (int k = 0; k < windows; ++k) {
        const int base = 6 + 18 * k;
        const int x1 = hexField(recvHex, base, 4);
        const int y1 = hexField(recvHex, base + 4, 4);
        const int x2 = hexField(recvHex, base + 8, 4);
        const int y2 = hexField(recvHex, base + 12, 4);
        info += QString::number(x1) + QLatin1Char(',')
                + QString::number(y1) + QLatin1Char(',')
                + QString::number(x2 - x1) + QLatin1Char(',')
                + QString::number(y2 - y1) + QLatin1Char(',');
    }
    // The resolution code follows the last window: digits 76-77 or 166-167.
    info += QString::number(hexField(recvHex, 4 + 18 * windows, 2));
    return info;
}

QString versionText(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}
