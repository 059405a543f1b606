#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

// What the fuzz targets share: a Qt application object for the task objects'
// timers, a quiet log, the input cut into datagrams, and reference versions of
// the protocol's checks written from the frame layouts, not from the code
// under test, so that a target compares two independent answers.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A failed property is a crash for libFuzzer: it keeps the input and stops.
#define FUZZ_CHECK(cond)                                                          \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, \
                         __LINE__);                                               \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

inline void quietLog(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The code under test logs each reply it looks at; only warnings and
    // worse are worth seeing at millions of inputs.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    if (type == QtFatalMsg)
        std::abort();
}

// The device a task talks to, and a sender that is not that device.
inline QString deviceIp() { return QStringLiteral("192.168.1.20"); }
inline QString otherIp() { return QStringLiteral("192.168.1.21"); }

// The application object lives for the whole run; no event loop ever runs,
// so timers that tasks start never fire and every result comes from the
// receive handlers the target calls.
inline void startApplication(int *argc, char ***argv)
{
    qInstallMessageHandler(quietLog);
    static QCoreApplication app(*argc, *argv);
    Q_UNUSED(app);
}

// CRC-16/CCITT-FALSE, bit by bit.
inline quint16 refCrc(const QByteArray &bytes)
{
    quint16 reg = 0xffff;
    for (const char ch : bytes) {
        reg ^= quint16(quint8(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? quint16((reg << 1) ^ 0x1021) : quint16(reg << 1);
    }
    return reg;
}

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The five bytes of the acknowledgement of sequence number seq.
inline QByteArray refAck(int seq, bool accepted)
{
    const QByteArray body = bytesOf({accepted ? 0x10 : 0xe0, (seq + 1) & 0xff});
    const quint16 crc = refCrc(body);
    return QByteArray(1, char(0x55)) + body + bytesOf({crc >> 8, crc & 0xff});
}

// Bytes as hex text, two lower-case digits a byte, high nibble first.
inline QString hexOf(const QByteArray &bytes)
{
    static const char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(2 * bytes.size());
    for (const char ch : bytes) {
        out += QLatin1Char(digits[quint8(ch) >> 4]);
        out += QLatin1Char(digits[quint8(ch) & 0xf]);
    }
    return out;
}

// The CRC field as a frame carries it: four lower-case digits, high byte first.
inline QString crcHexOf(const QByteArray &bytes)
{
    const quint16 crc = refCrc(bytes);
    return hexOf(bytesOf({crc >> 8, crc & 0xff}));
}

// Window count of a read-back reply, from its bytes: 42 or 87 bytes, 0x55
// 0x11 first, the CRC of bytes 1 .. n-3 last. 0 when it is no valid reply.
inline int refReadBackWindows(const QByteArray &b)
{
    const int n = b.size();
    if (n != 42 && n != 87)
        return 0;
    if (quint8(b.at(0)) != 0x55 || quint8(b.at(1)) != 0x11)
        return 0;
    const quint16 crc = quint16(quint8(b.at(n - 2)) << 8 | quint8(b.at(n - 1)));
    if (refCrc(b.mid(1, n - 3)) != crc)
        return 0;
    return n == 42 ? 4 : 9;
}

inline int word(const QByteArray &b, int at)
{
    return quint8(b.at(at)) << 8 | quint8(b.at(at + 1));
}

// The layout text of a valid read-back reply: per window x1, y1, x2 - x1,
// y2 - y1, then the resolution code.
inline QString refLayoutInfo(const QByteArray &b)
{
    const int windows = refReadBackWindows(b);
    QStringList fields;
    for (int k = 0; k < windows; ++k) {
        const int at = 3 + 9 * k;
        const int x1 = word(b, at), y1 = word(b, at + 2), x2 = word(b, at + 4), y2 = word(b, at + 6);
        fields << QString::number(x1) << QString::number(y1)
               << QString::number(x2 - x1) << QString::number(y2 - y1);
    }
    fields << QString::number(quint8(b.at(2 + 9 * windows)));
    return fields.join(QLatin1Char(','));
}

// A frame of the device protocol: 0x55 first, the CRC of the bytes between
// the header and the CRC last.
inline bool refIsFrame(const QByteArray &b)
{
    const int n = b.size();
    if (n < 5 || quint8(b.at(0)) != 0x55)
        return false;
    return refCrc(b.mid(1, n - 3)) == quint16(quint8(b.at(n - 2)) << 8 | quint8(b.at(n - 1)));
}

// Length of the acknowledgement (5 bytes: 0x55, 0x10 or 0xe0, a number, the
// CRC) or read-back reply (42 or 87 bytes: 0x55 0x11 first, the CRC last)
// that begins at b[at]; 0 when none does.
inline int refDeviceFrameAt(const QByteArray &b, int at)
{
    const int rest = b.size() - at;
    if (rest < 5 || quint8(b.at(at)) != 0x55)
        return 0;
    const quint8 code = quint8(b.at(at + 1));
    if (code == 0x10 || code == 0xe0)
        return refIsFrame(b.mid(at, 5)) ? 5 : 0;
    if (code != 0x11)
        return 0;
    for (const int n : {42, 87}) {
        if (rest >= n && refIsFrame(b.mid(at, n)))
            return n;
    }
    return 0;
}

// What a version text may hold, checked one code point at a time against
// the kinds of character a line of text is made of: letters, marks,
// numbers, punctuation, symbols and spaces. Everything else (controls,
// format characters, other separators, surrogates, private use, unassigned
// code points, noncharacters) and U+FFFD, which stands for bytes that were
// no UTF-8, is not.
inline bool refPrintable(const QString &text)
{
    for (const uint c : text.toUcs4()) {
        if (c == 0xfffd || (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe)
            return false;
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier: case QChar::Letter_Other:
        case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
        case QChar::Punctuation_Connector: case QChar::Punctuation_Dash: case QChar::Punctuation_Open:
        case QChar::Punctuation_Close: case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote: case QChar::Punctuation_Other:
        case QChar::Symbol_Math: case QChar::Symbol_Currency: case QChar::Symbol_Modifier:
        case QChar::Symbol_Other:
        case QChar::Separator_Space:
            break;
        default:
            return false;
        }
    }
    return true;
}

// Whether part holds the bytes of whole in order, others between them
// allowed: a text made only of what was received.
inline bool isSubsequence(const QByteArray &part, const QByteArray &whole)
{
    int at = 0;
    for (const char ch : part) {
        while (at < whole.size() && whole.at(at) != ch)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

// Whether an acknowledgement or read-back reply begins anywhere in b.
inline bool holdsDeviceFrame(const QByteArray &b)
{
    for (int at = 0; at < b.size(); ++at) {
        if (refDeviceFrameAt(b, at) > 0)
            return true;
    }
    return false;
}

// Bytes that can only be a version text as they are: well-formed UTF-8 of
// printable characters, no NUL, and no 0x55, so that no frame can begin in
// them.
inline bool isPlainText(const QByteArray &b)
{
    if (b.contains('\0') || b.contains(char(0x55)))
        return false;
    const QString text = QString::fromUtf8(b);
    return text.toUtf8() == b && refPrintable(text);
}

// Whether the bytes up to the first NUL hold one that no printable UTF-8
// text holds: a C0 control, DEL, or 0xc0, 0xc1, 0xf5 .. 0xff.
inline bool holdsUnprintableByte(const QByteArray &b)
{
    for (const char ch : b) {
        const quint8 u = quint8(ch);
        if (u == 0)
            return false;
        if (u < 0x20 || u == 0x7f || u == 0xc0 || u == 0xc1 || u >= 0xf5)
            return true;
    }
    return false;
}

// Value of a hex digit; anything else counts as 0.
inline int refNibble(QChar c)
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

inline bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The bytes a hex text stands for: pairs from the start, a space where a pair
// would begin skipped, a lone last character dropped, any character that is
// no hex digit read as 0.
inline QByteArray refHexToBytes(const QString &text)
{
    QByteArray out;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char(' ')) {
            ++i;
        } else if (i + 1 < text.size()) {
            out.append(char(refNibble(text.at(i)) << 4 | refNibble(text.at(i + 1))));
            i += 2;
        } else {
            break;
        }
    }
    return out;
}

// Cuts the input into datagrams: each begins with a byte whose top bit says
// whether it comes from somebody else than the device, and whose other bits
// give its length (cut short at the end of the input).
struct Datagram
{
    QByteArray bytes;
    bool fromOther;
};

inline QVector<Datagram> datagrams(const uint8_t *data, size_t size)
{
    QVector<Datagram> out;
    size_t pos = 0;
    while (pos < size) {
        const uint8_t head = data[pos++];
        const size_t len = qMin<size_t>(head & 0x7f, size - pos);
        out.append({QByteArray(reinterpret_cast<const char *>(data + pos), int(len)), (head & 0x80) != 0});
        pos += len;
    }
    return out;
}

} // namespace fuzz

#endif // FUZZSUPPORT_H
