#ifndef HEXTEXT_H
#define HEXTEXT_H

#include <QByteArray>
#include <QString>

// Commands and replies travel as lower-case hex text (two digits a byte,
// high nibble first) until a link worker writes them out as bytes.
// Every function here is pure and keeps no state, so the GUI thread and the
// network task threads may call them at the same time.

// n in 0..255 as two lower-case digits; anything else (256 and negatives
// included) gives "00".
QString byteToHex(int n);

// n in 0..65535 as four lower-case digits, most significant first; anything
// else gives "0000".
QString wordToHex(int n);

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xffff, no reflection, no final xor)
// of the bytes the hex text stands for (read as hexTextToBytes reads it),
// as four lower-case digits, high byte first. No bytes gives "ffff".
QString crc16Hex(const QString &hex);

// The same CRC over raw bytes.
quint16 crc16(const QByteArray &bytes);

// Replaces the contents of bytes with the bytes the hex text stands for:
// a space where a pair would begin is skipped, a lone last character is
// dropped, a character that is not a hex digit counts as 0.
void hexTextToBytes(const QString &hex, QByteArray &bytes);

// Value of one hex digit of either case; any other character counts as 0.
int hexDigitValue(QChar c);

// Received bytes as lower-case hex text, two digits a byte.
QString bytesToHexText(const QByteArray &bytes);

// Eight hex digits carrying an IPv4 address last octet first
// ("0201a8c0") to its dotted form ("192.168.1.2"); an unreadable pair gives 0.
QString hexToIp(const QString &hex);

// Dotted IPv4 address to hex text, last octet first ("192.168.1.2" gives
// "0201a8c0"). Outer whitespace is ignored; a part that is not a decimal
// number in 0..255 gives "00"; two digits are written for every part there is.
QString ipToHex(const QString &ip);

// Port 1025..65535 as four hex digits, low byte first (8234 gives "2a20");
// any other port gives the empty text.
QString portToHex(int port);

#endif // HEXTEXT_H
