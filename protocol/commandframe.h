#ifndef COMMANDFRAME_H
#define COMMANDFRAME_H

#include <QByteArray>
#include <QList>
#include <QString>

// Frames of the device protocol, as lower-case hex text:
//   command frame:  "55" + command text + seq (2 digits) + crc16Hex(command text + seq)
//   acknowledgement: "55" + "10" (accepted) or "e0" (rejected) + byteToHex(seq + 1) + crc
//   read-back reply: 84 digits (4 windows) or 174 digits (9 windows), "5511..."
// All functions are pure; each link owns its own sequence counter (an int
// starting at 0) and passes it in, so no state is shared between links or threads.

// Advances a link's sequence counter: at most 254 grows by 1, otherwise it
// becomes 0. Returns the new value, the one the next frame carries, so a
// fresh counter frames 1, 2, ..., 255, 0, 1, ...
int nextSeqNum(int &seqNum);

// The command frame of command text cmd (code + operands, lower-case hex)
// with the given sequence number; does not touch any counter.
QString commandFrame(const QString &cmd, int seqNum);

// Advances seqNum (nextSeqNum) and returns the command frame of cmd with the
// new value.
QString frameCommand(int &seqNum, const QString &cmd);

// The acknowledgement text a device sends for the frame with sequence number
// seqNum: accepted ("5510...") or rejected ("55e0...").
QString ackFrameText(int seqNum, bool accepted);

// True when the received hex text holds the accepting (rejecting)
// acknowledgement of seqNum anywhere, also starting at an odd digit.
bool isAcceptingAck(const QString &recvHex, int seqNum);
bool isRejectingAck(const QString &recvHex, int seqNum);

// Lengths, in hex digits, of the two read-back replies.
constexpr int ReadBackDigits4ch = 84;
constexpr int ReadBackDigits9ch = 174;

// Number of windows (4 or 9) of a valid read-back reply: exactly 84 or 174
// digits, beginning "5511", with the CRC digits equal to crc16Hex of the
// digits from 2 up to the CRC. 0 for anything else.
int readBackWindowCount(const QString &recvHex);

// The LayoutInfoText of a valid read-back reply: for each window decimal
// x1, y1, x2 - x1, y2 - y1, each followed by ",", then the resolution code in
// decimal. The empty text when the reply is not valid.
QString readBackToLayoutInfo(const QString &recvHex);

// Whether bytes[at .. at+length-1] end in the CRC-16 (high byte first) of
// the bytes between its header byte and the CRC.
bool frameCrcHolds(const QByteArray &bytes, int at, int length);

// How many whole read-back replies (42 or 87 bytes, 0x55 0x11 first, CRC
// last) the bytes hold, wherever they begin; an acknowledgement is passed
// over whole.
int readBackRepliesIn(const QByteArray &bytes);

// Received bytes, in the pieces they came in (the datagrams of one request,
// in order), with every acknowledgement (0x55, 0x10 or 0xe0, a number, CRC)
// and every read-back reply (42 or 87 bytes, 0x55 0x11 first, CRC last) cut
// out: one that begins anywhere, follows another or text, or spans pieces.
// A frame is known by its header and its CRC; the rest of each piece stays,
// in order, and each piece keeps its place (an emptied piece stays empty).
QList<QByteArray> withoutDeviceFrames(const QList<QByteArray> &pieces);

// The text of a version reply. A device frame is never part of it: the late
// answer of an earlier request arriving meanwhile, alone or beside the text.
// What is left of the bytes once device frames are cut out is taken as
// UTF-8 up to its first NUL byte. Only printable text is a version: letters,
// marks, digits, punctuation, symbols and spaces of any script. A text that
// holds anything else (a control byte, bytes that are no UTF-8, the rest of
// a frame whose start came earlier) gives the empty text, no version.
QString versionText(const QByteArray &bytes);
// The same for a reply received in pieces: each piece's bytes up to its own
// first NUL, joined in order and then read; a frame spanning pieces is cut
// out as well.
QString versionText(const QList<QByteArray> &pieces);

#endif // COMMANDFRAME_H
