/*
 * Checks the hex-text helpers under the protocol: fixed-width hex of bytes and words, and CRC-16
 * over hex text or bytes. It also covers hex text to bytes and back, and IPv4 addresses and ports
 * in the byte order the device uses. The CRC is compared against a bit-by-bit reference on seeded
 * random input, and is computed from eight threads at once against single-threaded results. Most
 * rows probe bad input: out-of-range numbers, odd lengths, spaces and characters that are not hex
 * digits.
 */
#include "hextext.h"

#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Bit-by-bit CRC-16/CCITT-FALSE, independent of the table in the library.
quint16 referenceCrc(const QByteArray &bytes)
{
    // Starts at 0xffff, feeds each byte into the high half and shifts out eight bits with
    // polynomial 0x1021. There is no reflection and no final XOR, so empty input gives ffff, as in
    // the empty row of crc16Hex_data.
    quint16 reg = 0xffff;
    for (const char ch : bytes) {
        reg ^= quint16(quint8(ch)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? quint16((reg << 1) ^ 0x1021) : quint16(reg << 1);
    }
    return reg;
}

QString randomHex(QRandomGenerator &rng, int maxBytes)
{
    // Draws between 0 and maxBytes random bytes, so empty input is among the cases. toHex gives
    // lowercase pairs.
    QByteArray bytes(int(rng.bounded(maxBytes + 1)), '\0');
    for (char &c : bytes)
        c = char(rng.bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class TestHexText : public QObject
{
    Q_OBJECT

private slots:
    void byteToHex_data();
    void byteToHex();
    void wordToHex_data();
    void wordToHex();
    void crc16Hex_data();
    void crc16Hex();
    void crc16MatchesBitwise();
    void crc16FromSeveralThreads();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void hexTextToBytesReplacesContents();
    void bytesToHexText();
    void hexToIp_data();
    void hexToIp();
    void ipToHex_data();
    void ipToHex();
    void portToHex_data();
    void portToHex();
};

void TestHexText::byteToHex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("hex");
    QTest::newRow("0") << 0 << "00";
    QTest::newRow("10") << 10 << "0a";
    QTest::newRow("171") << 171 << "ab";
    QTest::newRow("255") << 255 << "ff";
    // Values outside 0..255 give 00 rather than their low byte; masking would turn 0x10001 into 01
    // and -1 into ff.
    QTest::newRow("256") << 256 << "00";
    QTest::newRow("-1") << -1 << "00";
    QTest::newRow("large") << 0x10001 << "00";
}

void TestHexText::byteToHex()
{
    QFETCH(int, n);
    QFETCH(QString, hex);
    QCOMPARE(::byteToHex(n), hex);
}

void TestHexText::wordToHex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("hex");
    QTest::newRow("0") << 0 << "0000";
    QTest::newRow("5") << 5 << "0005";
    QTest::newRow("1278") << 1278 << "04fe";
    // As with bytes, out-of-range words give 0000 rather than a masked value, so -1 does not
    // become ffff.
    QTest::newRow("65535") << 65535 << "ffff";
    QTest::newRow("65536") << 65536 << "0000";
    QTest::newRow("-1") << -1 << "0000";
}

void TestHexText::wordToHex()
{
    QFETCH(int, n);
    QFETCH(QString, hex);
    QCOMPARE(::wordToHex(n), hex);
}

void TestHexText::crc16Hex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crc");
    QTest::newRow("check value") << "313233343536373839" << "29b1";
    QTest::newRow("ab01") << "ab01" << "ccaa";
    QTest::newRow("upper case") << "AB01" << "ccaa";
    // Only whole pairs are read. A lone last digit is dropped, so abc hashes like ab, and empty or
    // one-digit text gives the initial ffff.
    QTest::newRow("lone last digit dropped") << "abc" << "e571";
    QTest::newRow("ab") << "ab" << "e571";
    QTest::newRow("empty") << "" << "ffff";
    QTest::newRow("one char") << "5" << "ffff";
    // Spaces are skipped and case is ignored. The result is always four digits with leading zeros
    // kept.
    QTest::newRow("spaces skipped") << " ab 01" << "ccaa";
    QTest::newRow("ack 1 body") << "1002" << "3e3e";
    QTest::newRow("ack 255 body") << "1000" << "1e7c";
    QTest::newRow("leading zero kept") << "a60101" << "e0b0";
}

void TestHexText::crc16Hex()
{
    QFETCH(QString, text);
    QFETCH(QString, crc);
    QCOMPARE(::crc16Hex(text), crc);
}

void TestHexText::crc16MatchesBitwise()
{
    // A fixed seed keeps the 500 random inputs the same on every run.
    QRandomGenerator rng(20261215);
    for (int i = 0; i < 500; ++i) {
        const QString hex = randomHex(rng, 200);
        QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        QCOMPARE(::crc16Hex(hex), QStringLiteral("%1").arg(referenceCrc(bytes), 4, 16, QLatin1Char('0')));
        // Checks both the hex-text and the byte entry points against the reference.
        QCOMPARE(::crc16(bytes), referenceCrc(bytes));
    }
}

void TestHexText::crc16FromSeveralThreads()
{
    // Network task threads and the GUI thread compute frames at the same time.
    QRandomGenerator rng(7);
    QStringList inputs;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        inputs << randomHex(rng, 90);
        // Expected values come from one thread first, so any difference under concurrent use shows
        // as a mismatch.
        expected << ::crc16Hex(inputs.last());
    }

    std::atomic<int> mismatches{0};
    std::atomic<int> done{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (int i = 0; i < inputs.size(); ++i) {
                    // Thread t starts its walk 13 × t inputs further on, so the threads hit
                    // different inputs at the same moment.
                    const int j = (i + t * 13) % inputs.size();
                    if (::crc16Hex(inputs.at(j)) != expected.at(j))
                        ++mismatches;
                }
            }
            ++done;
        }));
    }
    for (auto &th : threads)
        th->start();
    for (auto &th : threads)
        QVERIFY(th->wait(20000));
    QCOMPARE(done.load(), 8);
    QCOMPARE(mismatches.load(), 0);
}

void TestHexText::hexTextToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("frame") << "55ab01ccaa" << QByteArray::fromHex("55ab01ccaa");
    QTest::newRow("space between pairs") << "55 ab" << QByteArray::fromHex("55ab");
    QTest::newRow("leading space") << " 55 ab" << QByteArray::fromHex("55ab");
    QTest::newRow("upper case") << "55AB" << QByteArray::fromHex("55ab");
    // A character that is not a hex digit counts as 0 instead of stopping the parse, so 5g gives
    // 50 and zz gives 00. A space is skipped only where a pair would start, so "5 " gives 50.
    QTest::newRow("not a digit counts 0") << "5g" << QByteArray::fromHex("50");
    QTest::newRow("zz") << "zz" << QByteArray(1, '\0');
    QTest::newRow("space as low nibble") << "5 " << QByteArray::fromHex("50");
    // A character beyond Latin-1 also counts as 0, so the pair reads as 01.
    QTest::newRow("beyond latin-1") << QString::fromUtf8("\u4e2d1") << QByteArray::fromHex("01");
    QTest::newRow("lone last char") << "123" << QByteArray::fromHex("12");
    QTest::newRow("one char") << "5" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TestHexText::hexTextToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    ::hexTextToBytes(text, out);
    QCOMPARE(out, bytes);
}

void TestHexText::hexTextToBytesReplacesContents()
{
    // The output is replaced, not appended to, even when the input yields no byte.
    QByteArray out("left over");
    ::hexTextToBytes(QStringLiteral("5"), out);
    QVERIFY(out.isEmpty());
    ::hexTextToBytes(QStringLiteral("ff00"), out);
    QCOMPARE(out, QByteArray::fromHex("ff00"));
}

void TestHexText::bytesToHexText()
{
    // Output is lowercase hex with no separators.
    QCOMPARE(::bytesToHexText(QByteArray::fromHex("55E0022DFF00")), QStringLiteral("55e0022dff00"));
    QCOMPARE(::bytesToHexText(QByteArray()), QString());
}

void TestHexText::hexToIp_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("ip");
    // The hex holds the address bytes in reverse: 02 01 a8 c0 reads as 192.168.1.2.
    QTest::newRow("192.168.1.2") << "0201a8c0" << "192.168.1.2";
    QTest::newRow("192.168.0.1") << "0100a8c0" << "192.168.0.1";
    QTest::newRow("all ff") << "ffffffff" << "255.255.255.255";
    QTest::newRow("upper case") << "0201A8C0" << "192.168.1.2";
    // Unreadable pairs give 0 and a sign is not a digit. Missing pairs give 0 at the high end, so
    // 0201 gives 0.0.1.2.
    QTest::newRow("unreadable pair") << "02zza8c0" << "192.168.0.2";
    QTest::newRow("sign is no digit") << "-1010101" << "1.1.1.0";
    QTest::newRow("short") << "0201" << "0.0.1.2";
}

void TestHexText::hexToIp()
{
    QFETCH(QString, hex);
    QFETCH(QString, ip);
    QCOMPARE(::hexToIp(hex), ip);
}

void TestHexText::ipToHex_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("hex");
    QTest::newRow("plain") << "192.168.1.2" << "0201a8c0";
    QTest::newRow("blanks around") << " 192.168.1.2 " << "0201a8c0";
    // Each part becomes one byte, in reverse order. Parts outside 0..255 or not numbers become 00.
    // The byte count follows the part count, so three parts give three bytes and an empty part
    // stays as 00.
    QTest::newRow("part above 255") << "10.0.0.300" << "0000000a";
    QTest::newRow("negative part") << "10.0.0.-1" << "0000000a";
    QTest::newRow("not a number") << "10.0.x.1" << "0100000a";
    QTest::newRow("three parts") << "192.168.1" << "01a8c0";
    QTest::newRow("empty part kept") << "1..2" << "020001";
    QTest::newRow("broadcast") << "255.255.255.255" << "ffffffff";
}

void TestHexText::ipToHex()
{
    QFETCH(QString, ip);
    QFETCH(QString, hex);
    QCOMPARE(::ipToHex(ip), hex);
}

void TestHexText::portToHex_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("hex");
    // Ports are written low byte first, so 1500 = 0x05dc gives dc05. 1024, -1 and 65536 give empty
    // text, and 1025 is the smallest accepted row.
    QTest::newRow("1024") << 1024 << "";
    QTest::newRow("1025") << 1025 << "0104";
    QTest::newRow("1500") << 1500 << "dc05";
    QTest::newRow("8234") << 8234 << "2a20";
    QTest::newRow("65535") << 65535 << "ffff";
    QTest::newRow("65536") << 65536 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestHexText::portToHex()
{
    QFETCH(int, port);
    QFETCH(QString, hex);
    QCOMPARE(::portToHex(port), hex);
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hextext.moc"
