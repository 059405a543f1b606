/*
 * Checks the framing layer of the device protocol. A command in hex text is wrapped as 55, the
 * command, a sequence byte and a CRC-16 over the command and sequence. Replies are recognised
 * again in received text or bytes. makeReadBack builds read-back replies the way a device sends
 * them, so one fixture feeds the window-count, layout and version tests. hexBytes turns such text
 * into the raw bytes that versionText receives. In every tested case, a wrong header, CRC,
 * sequence or length makes a reply count as absent rather than partly read.
 */
#include "commandframe.h"
#include "hextext.h"

#include <QtTest>

namespace {

// Two opposite corners of a window as the device reports them. makeReadBack writes each field as a
// four-digit word, so a value outside 0..65535 would be written as 0000.
struct Corners
{
    int x1, y1, x2, y2;
};

// A device's read-back reply as hex text: header, for each window one
// filler byte and its corners, the resolution code, one filler byte, CRC.
QString makeReadBack(const QVector<Corners> &windows, int resolution,
                     const QString &header = QStringLiteral("5511"))
{
    // Only the second header byte goes into the body, because the CRC appended below is computed
    // over the body alone and never covers the leading 55.
    QString body = header.mid(2);
    // Each window takes 18 digits: the filler 7f and four words. Four windows give 2 + 2 + 4 × 18
    // + 4 + 4 = 84 digits and nine give 174, the sizes readBack_data checks.
    for (const Corners &c : windows)
        body += QStringLiteral("7f") + wordToHex(c.x1) + wordToHex(c.y1)
                + wordToHex(c.x2) + wordToHex(c.y2);
    body += byteToHex(resolution) + QStringLiteral("c3");
    return header.left(2) + body + crc16Hex(body);
}

// A 2×2 layout with 2-pixel gaps. readBackToLayoutInfo turns {640, 0, 1278, 358} into
// 640,0,638,358, that is x, y, x2 − x1 and y2 − y1.
const QVector<Corners> fourWindows = {
    { 0, 0, 638, 358 }, { 640, 0, 1278, 358 }, { 0, 360, 638, 718 }, { 640, 360, 1278, 718 },
};

// A 3×3 grid, filled row by row, whose origins step by 640 and 360 and whose windows span 638 by
// 358. Row 2, column 1 gives {640, 720, 1278, 1078}.
QVector<Corners> nineWindows()
{
    QVector<Corners> w;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            w.append({ 640 * c, 360 * r, 640 * c + 638, 360 * r + 358 });
    return w;
}

// Turns hex text into raw bytes, so that versionText inputs look like received datagrams.
QByteArray hexBytes(const QString &hex)
{
    QByteArray b;
    hexTextToBytes(hex, b);
    return b;
}

QString flipDigitBit(QString text, int pos)
{
    // Toggles the lowest bit of one hex digit. The value stays within 0..15, so it is written back
    // as one lowercase digit: 'e' becomes 'f' and '1' becomes '0'. The length is unchanged, so
    // only a content or CRC check can reject the result.
    const int v = QString(text.at(pos)).toInt(nullptr, 16) ^ 1;
    text[pos] = QString::number(v, 16).at(0);
    return text;
}

} // namespace

class TestCommandFrame : public QObject
{
    Q_OBJECT

private slots:
    void commandFrame_data();
    void commandFrame();
    void counterWrapsAfter255();
    void countersAreIndependent();
    void ackFrameText_data();
    void ackFrameText();
    void ackTests_data();
    void ackTests();
    void readBack_data();
    void readBack();
    void versionText_data();
    void versionText();
    void versionTextInPieces_data();
    void versionTextInPieces();
};

void TestCommandFrame::commandFrame_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<int>("seq");
    QTest::addColumn<QString>("frame");
    QTest::newRow("borders") << "ab" << 1 << "55ab01ccaa";
    QTest::newRow("read back scene 1") << "a601" << 1 << "55a60101e0b0";
    QTest::newRow("version") << "ff" << 1 << "55ff010ed1";
    QTest::newRow("resolution 3") << "a703" << 1 << "55a70301b1e2";
    QTest::newRow("store scene without windows") << "a501" << 1 << "55a50101b9e0";
    QTest::newRow("seq 0") << "ab" << 0 << "55ab00dc8b";
    QTest::newRow("seq 255") << "ab" << 255 << "55abffc27b";
}

void TestCommandFrame::commandFrame()
{
    QFETCH(QString, cmd);
    QFETCH(int, seq);
    QFETCH(QString, frame);
    QCOMPARE(::commandFrame(cmd, seq), frame);

    // frameCommand advances the counter before it frames, so the counter starts one below the
    // wanted seq. For seq 0 it starts at 255 and must wrap to 0.
    int counter = seq == 0 ? 255 : seq - 1;
    QCOMPARE(frameCommand(counter, cmd), frame);
    QCOMPARE(counter, seq);
}

void TestCommandFrame::counterWrapsAfter255()
{
    int counter = 0;
    QStringList seqs;
    // Collects the sequence digits of 257 frames started from counter 0. These are digits 4 and 5,
    // after 55 and the one-byte command.
    for (int i = 1; i <= 257; ++i)
        seqs << frameCommand(counter, QStringLiteral("aa")).mid(4, 2);
    QCOMPARE(seqs.first(), QStringLiteral("01"));
    QCOMPARE(seqs.at(253), QStringLiteral("fe"));
    QCOMPARE(seqs.at(254), QStringLiteral("ff")); // 255th frame
    QCOMPARE(seqs.at(255), QStringLiteral("00")); // 256th frame
    QCOMPARE(seqs.at(256), QStringLiteral("01"));
    // After 257 frames the counter has passed 255 → 0 and stands at 1, so the next frame carries
    // seq 2.
    QCOMPARE(counter, 1);
    QCOMPARE(frameCommand(counter, QStringLiteral("aa")), ::commandFrame(QStringLiteral("aa"), 2));
}

void TestCommandFrame::countersAreIndependent()
{
    int serial = 0;
    int network = 0;
    // nextSeqNum returns the incremented counter. The caller's int is its only state, so each link
    // keeps its own sequence.
    QCOMPARE(nextSeqNum(serial), 1);
    QCOMPARE(nextSeqNum(serial), 2);
    QCOMPARE(nextSeqNum(network), 1);
    QCOMPARE(serial, 2);
}

void TestCommandFrame::ackFrameText_data()
{
    QTest::addColumn<int>("seq");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    // An acknowledgement is 55, then 10 for accept or e0 for reject, then seq + 1 and the CRC of
    // those two bytes. For seq 255 the carried byte wraps to 00.
    QTest::newRow("accept 1") << 1 << true << "5510023e3e";
    QTest::newRow("reject 1") << 1 << false << "55e0022dff";
    QTest::newRow("accept 255") << 255 << true << "5510001e7c";
}

void TestCommandFrame::ackFrameText()
{
    QFETCH(int, seq);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QCOMPARE(::ackFrameText(seq, accepted), text);
}

void TestCommandFrame::ackTests_data()
{
    QTest::addColumn<QString>("recv");
    QTest::addColumn<int>("seq");
    QTest::addColumn<bool>("accepting");
    QTest::addColumn<bool>("rejecting");
    QTest::newRow("accept 1") << "5510023e3e" << 1 << true << false;
    QTest::newRow("reject 1") << "55e0022dff" << 1 << false << true;
    // Answers are searched anywhere in the text, including at an odd digit offset as in the next
    // row, not only at the start.
    QTest::newRow("inside longer text") << "005510023e3eff" << 1 << true << false;
    QTest::newRow("at an odd digit") << "05510023e3e0" << 1 << true << false;
    QTest::newRow("accept 255 carries 00") << "aa5510001e7cbb" << 255 << true << false;
    // Each of the next rows breaks one part of a valid answer: the CRC, the seq + 1 rule, the seq
    // asked for, or the length.
    QTest::newRow("wrong crc") << "5510023e3f" << 1 << false << false;
    QTest::newRow("seq without plus one") << "5510010e5d" << 1 << false << false;
    QTest::newRow("reject without plus one") << "55e0011d9c" << 1 << false << false;
    QTest::newRow("other command's ack") << "5510023e3e" << 2 << false << false;
    // The two checks are independent, so one text can hold both an accepting and a rejecting
    // answer.
    QTest::newRow("both in one text") << "5510023e3e55e0022dff" << 1 << true << true;
    QTest::newRow("truncated") << "5510023e" << 1 << false << false;
    QTest::newRow("empty") << "" << 1 << false << false;
}

void TestCommandFrame::ackTests()
{
    QFETCH(QString, recv);
    QFETCH(int, seq);
    QFETCH(bool, accepting);
    QFETCH(bool, rejecting);
    QCOMPARE(isAcceptingAck(recv, seq), accepting);
    QCOMPARE(isRejectingAck(recv, seq), rejecting);
}

void TestCommandFrame::readBack_data()
{
    QTest::addColumn<QString>("recv");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QString>("info");

    const QString four = makeReadBack(fourWindows, 0);
    const QString nine = makeReadBack(nineWindows(), 3);
    // Guards the fixture itself: if makeReadBack's layout drifted, the error rows below would fail
    // for the wrong reason.
    QCOMPARE(four.size(), 84);
    QCOMPARE(nine.size(), 174);

    // The layout info lists x, y, width and height of each window, then the resolution code in
    // decimal.
    QTest::newRow("4 windows") << four << 4
        << "0,0,638,358,640,0,638,358,0,360,638,358,640,360,638,358,0";
    QTest::newRow("9 windows") << nine << 9
        << "0,0,638,358,640,0,638,358,1280,0,638,358,"
           "0,360,638,358,640,360,638,358,1280,360,638,358,"
           "0,720,638,358,640,720,638,358,1280,720,638,358,3";
    // No clamping or ordering is applied. A reversed window yields negative sizes: x from 20 to 10
    // gives −10 and y from 30 to 5 gives −25. Resolution 0x7e prints as 126.
    QTest::newRow("corners ffff, x2 below x1")
        << makeReadBack({ { 0xffff, 0xffff, 0xffff, 0xffff }, { 20, 30, 10, 5 },
                          { 0, 0, 0, 0 }, { 1, 2, 3, 4 } }, 0x7e) << 4
        << "65535,65535,0,0,20,30,-10,-25,0,0,0,0,1,2,2,2,126";
    QTest::newRow("wrong header") << makeReadBack(fourWindows, 0, QStringLiteral("5512")) << 0 << "";
    QTest::newRow("wrong first byte") << makeReadBack(fourWindows, 0, QStringLiteral("5611")) << 0 << "";
    // Digit 83 is the last CRC digit and digit 10 lies in the first window's y1 word. Both flips
    // keep the length, so the CRC is what rejects them.
    QTest::newRow("crc bit flipped") << flipDigitBit(four, 83) << 0 << "";
    QTest::newRow("payload bit flipped") << flipDigitBit(four, 10) << 0 << "";
    QTest::newRow("9 windows crc bit flipped") << flipDigitBit(nine, 170) << 0 << "";
    // Only the exact length is accepted: 82 or 86 digits for four windows, and a trailing 00 after
    // nine windows, all give no windows.
    QTest::newRow("one byte short") << four.left(82) << 0 << "";
    QTest::newRow("one byte long") << four + "00" << 0 << "";
    QTest::newRow("9 windows one byte long") << nine + "00" << 0 << "";
    QTest::newRow("ack is no read-back") << "5510023e3e" << 0 << "";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestCommandFrame::readBack()
{
    QFETCH(QString, recv);
    QFETCH(int, windows);
    QFETCH(QString, info);
    QCOMPARE(readBackWindowCount(recv), windows);
    QCOMPARE(readBackToLayoutInfo(recv), info);
    // Ties the two functions together: a reply with no recognised windows must give empty layout
    // info, and a recognised one must not.
    QCOMPARE(readBackToLayoutInfo(recv).isEmpty(), windows == 0);
}

void TestCommandFrame::versionText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The reply is cut at its first NUL and the rest is decoded as UTF-8.
    QTest::newRow("cut at NUL") << QByteArray("V1.0\0\x55\x10garbage", 14) << "V1.0";
    QTest::newRow("no NUL") << QByteArray("V2.3 build 7") << "V2.3 build 7";
    QTest::newRow("begins with NUL") << QByteArray("\0V1.0", 5) << "";
    QTest::newRow("utf-8") << QByteArray("\xe7\x89\x88\xe6\x9c\xac 1.2") << QString::fromUtf8("\u7248\u672c 1.2");
    QTest::newRow("empty") << QByteArray() << "";

    // Late answers of earlier requests that share the bytes of a version
    // reply: known by header and CRC, cut out wherever they stand.
    const QByteArray ack = hexBytes(::ackFrameText(1, true));
    const QByteArray nak = hexBytes(::ackFrameText(7, false));
    const QByteArray ack255 = hexBytes(::ackFrameText(255, true)); // 55 10 00 ..: a NUL inside
    const QByteArray four = hexBytes(makeReadBack(fourWindows, 0));
    const QByteArray nine = hexBytes(makeReadBack(nineWindows(), 3));
    QByteArray badAck = ack;
    // Byte 4 is the last CRC byte of the five-byte acknowledgement, so badAck has an answer's
    // header and length but no matching CRC.
    badAck[4] = char(badAck.at(4) ^ 1);
    QTest::newRow("acknowledgement alone") << ack << "";
    QTest::newRow("rejection alone") << nak << "";
    QTest::newRow("acknowledgement holding a NUL") << ack255 << "";
    QTest::newRow("two acknowledgements") << ack + ack255 << "";
    QTest::newRow("read-back reply, 4 windows") << four << "";
    QTest::newRow("read-back reply, 9 windows") << nine << "";
    // ack255 holds a 00 byte, yet the text after it survives: frames are taken out before the cut
    // at the first NUL.
    QTest::newRow("acknowledgement, then text") << ack255 + "V1.0" << "V1.0";
    QTest::newRow("text, then read-back reply") << "V1.0" + four << "V1.0";
    QTest::newRow("text around frames") << "V1" + nak + four + ".0" + ack << "V1.0";
    // U is the byte 55, the frame start. It must stay text, because no valid frame starts at it.
    QTest::newRow("text ending in U, then acknowledgement") << "MU" + ack << "MU";
    // Only printable text is a version: what is left of a frame whose start
    // came earlier, or a stray byte, makes the whole text no version.
    QTest::newRow("acknowledgement with a wrong CRC is no text") << badAck << "";
    QTest::newRow("stray acknowledgement start before the text") << QByteArray("\x55\x10V1.0") << "";
    QTest::newRow("rest of an acknowledgement") << ack.mid(2) << "";
    // four has 42 bytes. mid(21) and left(21) split it in the middle, so neither half carries a
    // matching CRC.
    QTest::newRow("rest of a read-back reply") << four.mid(21) << "";
    QTest::newRow("start of a read-back reply") << four.left(21) << "";
    // Control characters, line ends and tab included, make the whole reply no version rather than
    // being trimmed off.
    QTest::newRow("line end") << QByteArray("V1.0\r\n") << "";
    QTest::newRow("tab") << QByteArray("V1.0\tb") << "";
    QTest::newRow("DEL") << QByteArray("V1.0\x7f") << "";
    QTest::newRow("C1 control") << QByteArray("V1.0\xc2\x85") << "";
    // Each of these rows either fails to decode or decodes to a character outside the accepted
    // classes, and each rejects the whole reply.
    QTest::newRow("invalid UTF-8") << QByteArray("V1.0\xff") << "";
    QTest::newRow("encoded surrogate") << QByteArray("V\xed\xa0\x80") << "";
    QTest::newRow("replacement character sent as such") << QByteArray("V1.0\xef\xbf\xbd") << "";
    QTest::newRow("noncharacter") << QByteArray("V1.0\xef\xbf\xbe") << "";
    QTest::newRow("unassigned") << QByteArray("V1.0\xcd\xb8") << "";
    QTest::newRow("private use") << QByteArray("V1.0\xee\x80\x80") << "";
    QTest::newRow("direction override") << QByteArray("V1.0\xe2\x80\xae") << "";
    QTest::newRow("line separator") << QByteArray("V1.0\xe2\x80\xa8") << "";
    // The 01 and ff after the NUL would each reject the text if they were read.
    QTest::newRow("bytes after the NUL do not count") << QByteArray("V1.0\0\x01\xff", 7) << "V1.0";
    // Letters, marks, digits, punctuation, symbols and spaces of any script.
    QTest::newRow("ideographic space") << QByteArray("\xe7\x89\x88\xe3\x80\x80" "1.2")
                                       << QString::fromUtf8("\u7248\u30001.2");
    QTest::newRow("no-break space") << QByteArray("V1.0\xc2\xa0" "b") << QString::fromUtf8("V1.0\u00a0b");
    QTest::newRow("combining mark") << QByteArray("Ve\xcc\x81 2") << QString::fromUtf8("Ve\u0301 2");
    QTest::newRow("emoji") << QByteArray("V1 \xf0\x9f\x98\x80") << QString::fromUtf8("V1 \U0001f600");
    QTest::newRow("punctuation and symbols") << QByteArray("V1.0-rc(2) [a/b] #7 \xc2\xa9")
                                             << QString::fromUtf8("V1.0-rc(2) [a/b] #7 \u00a9");
}

void TestCommandFrame::versionText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(::versionText(bytes), text);
}

void TestCommandFrame::versionTextInPieces_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QString>("text");
    const QByteArray ack = hexBytes(::ackFrameText(1, true));
    const QByteArray four = hexBytes(makeReadBack(fourWindows, 0));
    QTest::newRow("text in two pieces") << QList<QByteArray>{"V1.", "0"} << "V1.0";
    // Each piece is cut at its own NUL before joining, so the x is dropped and the next piece
    // still counts.
    QTest::newRow("each piece up to its NUL") << QList<QByteArray>{QByteArray("V1.\0x", 5), "0"} << "V1.0";
    // Frames are found across piece borders, so a split acknowledgement is still removed as a
    // whole.
    QTest::newRow("acknowledgement over two pieces") << QList<QByteArray>{ack.left(2), ack.mid(2)} << "";
    QTest::newRow("read-back reply over two pieces, text after")
        << QList<QByteArray>{four.left(21), four.mid(21), "V1.0"} << "V1.0";
    QTest::newRow("text and a frame's first half in one piece")
        << QList<QByteArray>{"V1.0" + ack.left(3), ack.mid(3)} << "V1.0";
    // A device answering late in two datagrams: the first half of one reply
    // came before the request, so only its rest is among the pieces, and the
    // next reply's first half comes before the decision.
    QTest::newRow("rest of a read-back reply, a whole one, the start of another")
        << QList<QByteArray>{four.mid(21), four.left(21), four.mid(21), four.left(21)} << "";
    QTest::newRow("rest of an acknowledgement, then text")
        << QList<QByteArray>{ack.mid(2), "V1.0"} << "";
    // Pieces are joined before UTF-8 decoding, so a three-byte character split after two bytes
    // still decodes.
    QTest::newRow("a character split over two pieces")
        << QList<QByteArray>{"V1 \xe7\x89", "\x88"} << QString::fromUtf8("V1 \u7248");
}

// The pieces of a version reply are the datagrams of one request.
void TestCommandFrame::versionTextInPieces()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, text);
    QCOMPARE(::versionText(pieces), text);
}

QTEST_APPLESS_MAIN(TestCommandFrame)
#include "tst_commandframe.moc"
