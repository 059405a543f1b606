#include "commandframe.h"

#include "hextext.h"

#include <QVector>

#include <algorithm>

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

// Length of the acknowledgement or read-back reply that begins at bytes[at],
// 0 when none does.
int deviceFrameLengthAt(const QByteArray &bytes, int at)
{
    if (at + 1 >= bytes.size() || quint8(bytes.at(at)) != 0x55)
        return 0;
    const quint8 code = quint8(bytes.at(at + 1));
    if (code == 0x10 || code == 0xe0)
        return frameCrcHolds(bytes, at, 5) ? 5 : 0;
    if (code == 0x11) {
        for (const int length : {ReadBackDigits4ch / 2, ReadBackDigits9ch / 2}) {
            if (frameCrcHolds(bytes, at, length))
                return length;
        }
    }
    return 0;
}

// Whether a character may stand in a version line: letters, marks, digits,
// punctuation, symbols and spaces of any script. Control and format
// characters, line and paragraph separators, surrogates, private-use and
// unassigned code points and noncharacters are no text a device means to
// show; nor is U+FFFD, which stands for bytes that were no UTF-8.
bool isPrintable(uint ucs4)
{
    if (ucs4 == 0xfffd || QChar::isNonCharacter(ucs4))
        return false;
    switch (QChar::category(ucs4)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

bool isPrintableText(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        uint ucs4 = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ucs4 = QChar::surrogateToUcs4(c, text.at(++i));
        if (!isPrintable(ucs4))
            return false;
    }
    return true;
}

} // namespace

bool frameCrcHolds(const QByteArray &bytes, int at, int length)
{
    if (at < 0 || length < 3 || at + length > bytes.size())
        return false;
    const int crcAt = at + length - 2;
    const quint16 crc = quint16(quint8(bytes.at(crcAt)) << 8 | quint8(bytes.at(crcAt + 1)));
    return crc16(bytes.mid(at + 1, length - 3)) == crc;
}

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

QList<QByteArray> withoutDeviceFrames(const QList<QByteArray> &pieces)
{
    QByteArray all;
    for (const QByteArray &piece : pieces)
        all += piece;
    QVector<bool> cut(all.size(), false);
    int at = 0;
    while (at < all.size()) {
        const int length = deviceFrameLengthAt(all, at);
        if (length > 0) {
            std::fill(cut.begin() + at, cut.begin() + at + length, true);
            at += length;
        } else {
            ++at;
        }
    }

    QList<QByteArray> kept;
    int pos = 0;
    for (const QByteArray &piece : pieces) {
        QByteArray rest;
        for (int i = 0; i < piece.size(); ++i, ++pos) {
            if (!cut.at(pos))
                rest += piece.at(i);
        }
        kept << rest;
    }
    return kept;
}

int readBackRepliesIn(const QByteArray &bytes)
{
    int found = 0;
    int at = 0;
    while (at + 1 < bytes.size()) {
        const int length = deviceFrameLengthAt(bytes, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (quint8(bytes.at(at + 1)) == 0x11)
            ++found;
        at += length;
    }
    return found;
}

QString versionText(const QByteArray &bytes)
{
    return versionText(QList<QByteArray>{bytes});
}

QString versionText(const QList<QByteArray> &pieces)
{
    // A character may be split over two datagrams: the pieces' bytes are
    // joined before they are read as UTF-8.
    QByteArray bytes;
    for (const QByteArray &rest : withoutDeviceFrames(pieces)) {
        const int nul = rest.indexOf('\0');
        bytes += nul < 0 ? rest : rest.left(nul);
    }
    const QString text = QString::fromUtf8(bytes);
    return isPrintableText(text) ? text : QString();
}
