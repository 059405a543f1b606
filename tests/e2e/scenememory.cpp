/*
 * Models a device's scene store: store parses store-scene operands into per-scene window lists for
 * both resolutions, readBackFrame answers with the windows of the current resolution in a 0x55
 * frame closed by crc16 over its body, and frameLength cuts incoming bytes into command frames.
 * The last store's window count sets how many windows a read-back reports.
 */
#include "scenememory.h"

namespace {

quint16 word(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

void appendWord(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

} // namespace

quint16 SceneMemory::crc16(const QByteArray &bytes)
{
    // CRC-16 with polynomial 0x1021, start value 0xFFFF, most significant bit first, no final XOR.
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

bool SceneMemory::store(const QByteArray &operands)
{
    // 8 items need 73 bytes, 18 need 163; the size check rejects leftovers that the division
    // truncates away.
    const int items = (operands.size() - 1) / 9;
    if ((items != 8 && items != 18) || operands.size() != items * 9 + 1)
        return false;
    const int n = items / 2;
    QList<Window> small, large;
    for (int k = 0; k < items; ++k) {
        const int at = 9 * k + 1;   // after the item number
        const Window w{word(operands, at), word(operands, at + 2), word(operands, at + 4),
                       word(operands, at + 6)};
        (k < n ? small : large) << w;
    }
    const int scene = quint8(operands[operands.size() - 1]);
    scenes720[scene] = small;
    scenes1080[scene] = large;
    windowCount = n;
    return true;
}

QByteArray SceneMemory::readBackFrame(int scene) const
{
    // Resolution 0 reads the 720 list, any other code the 1080 one.
    const QList<Window> stored = (resolution == 0 ? scenes720 : scenes1080).value(scene);
    QByteArray body(1, char(0x11));
    for (int k = 0; k < windowCount; ++k) {
        const Window w = stored.value(k, Window{0, 0, 0, 0});
        body.append(char(k + 1));
        appendWord(body, w.x1);
        appendWord(body, w.y1);
        appendWord(body, w.x2);
        appendWord(body, w.y2);
    }
    body.append(char(resolution));
    body.append(char(0));
    QByteArray frame(1, char(0x55));
    frame += body;
    // The CRC covers the body only, not the leading 0x55; with 4 windows the frame is 42 bytes.
    appendWord(frame, crc16(body));
    return frame;
}

int SceneMemory::frameLength(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return -1;
    if (quint8(bytes[0]) != 0x55)
        return 0;
    if (bytes.size() < 2)
        return -1;
    switch (quint8(bytes[1])) {
    case 0xa6: case 0xa7: case 0xa9:
        return 6;
    case 0xa8: case 0xaa: case 0xab: case 0xac: case 0xff:
        return 5;
    case 0xa5:
        // 4 or 9 windows: the length whose CRC holds.
        for (int n : {78, 168}) {
            if (bytes.size() < n)
                return -1;
            if (crc16(bytes.mid(1, n - 3)) == word(bytes, n - 2))
                return n;
        }
        return 0;
    default:
        return 0;
    }
}
