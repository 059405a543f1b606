/*
 * Checks the command texts that the device commands produce before framing. Single-byte commands
 * clamp their argument, and store-scene commands are built from comma-separated window lists. A
 * store-scene command is a5, then each item with a two-digit hex index in front, then the scene
 * byte. A list with the wrong item count collapses to a5 plus the scene byte and logs the count.
 * The last test runs a preview layout through coordsToHex4ch into storeScenceCommand4ch, tying
 * window conversion to command text.
 */
#include "commandframe.h"
#include "devicecommands.h"
#include "windowconversion.h"

#include <QtTest>

namespace {

// Builds items of 16 hex digits with values k × 0x11111, so item 1 is 0000000000011111 and item 10
// is 00000000000aaaaa, and each item can be told by its digits.
QString hexList(int items)
{
    QStringList list;
    for (int k = 1; k <= items; ++k)
        list << QStringLiteral("%1").arg(k * 0x11111, 16, 16, QLatin1Char('0'));
    return list.join(',');
}

} // namespace

class TestDeviceCommands : public QObject
{
    Q_OBJECT

private slots:
    void simpleCommands_data();
    void simpleCommands();
    void storeScence4ch();
    void storeScence9ch();
    void storeScenceWrongItemCount_data();
    void storeScenceWrongItemCount();
    void storeScenceItemsUnchanged_data();
    void storeScenceItemsUnchanged();
    void storeScenceFromPreview();
};

void TestDeviceCommands::simpleCommands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Any nonzero border value selects ab, and only 0 selects ac.
    QTest::newRow("border 1") << borderCommand(1) << "ab";
    QTest::newRow("border 2") << borderCommand(2) << "ab";
    QTest::newRow("border -1") << borderCommand(-1) << "ab";
    QTest::newRow("border 0") << borderCommand(0) << "ac";
    // Out-of-range arguments fall back to 00: resolution outside 0..3, scene outside 1..4.
    QTest::newRow("resolution 0") << resolutionCommand(0) << "a700";
    QTest::newRow("resolution 3") << resolutionCommand(3) << "a703";
    QTest::newRow("resolution 4") << resolutionCommand(4) << "a700";
    QTest::newRow("resolution -1") << resolutionCommand(-1) << "a700";
    QTest::newRow("play") << playScenceCommand() << "a8";
    QTest::newRow("stop") << stopScenceCommand() << "aa";
    // The interval is parsed from decimal text and kept within 1..255. Zero, negatives, empty and
    // unparsable text give 01, and values above 255 give ff.
    QTest::newRow("interval 30") << playTimeCommand("30") << "a91e";
    QTest::newRow("interval 255") << playTimeCommand("255") << "a9ff";
    QTest::newRow("interval 0") << playTimeCommand("0") << "a901";
    QTest::newRow("interval -5") << playTimeCommand("-5") << "a901";
    QTest::newRow("interval empty") << playTimeCommand("") << "a901";
    QTest::newRow("interval not a number") << playTimeCommand("1e") << "a901";
    QTest::newRow("interval 256") << playTimeCommand("256") << "a9ff";
    QTest::newRow("interval 1000") << playTimeCommand("1000") << "a9ff";
    QTest::newRow("scene 1") << scenceByte(1) << "01";
    QTest::newRow("scene 4") << scenceByte(4) << "04";
    QTest::newRow("scene 0") << scenceByte(0) << "00";
    QTest::newRow("scene 5") << scenceByte(5) << "00";
    QTest::newRow("scene -1") << scenceByte(-1) << "00";
    QTest::newRow("read back 1") << readBackCommand(1) << "a601";
    QTest::newRow("read back 4") << readBackCommand(4) << "a604";
    // 12 is written as the digits 12, not as the hex byte 0c. Both -1 and 100 give 00.
    QTest::newRow("read back 12") << readBackCommand(12) << "a612";
    QTest::newRow("read back -1") << readBackCommand(-1) << "a600";
    QTest::newRow("read back 100") << readBackCommand(100) << "a600";
    QTest::newRow("version") << versionCommand() << "ff";
    // As the first frame of a link.
    QTest::newRow("border framed") << commandFrame(borderCommand(1), 1) << "55ab01ccaa";
    QTest::newRow("resolution framed") << commandFrame(resolutionCommand(3), 1) << "55a70301b1e2";
}

void TestDeviceCommands::simpleCommands()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestDeviceCommands::storeScence4ch()
{
    const QString list = QStringLiteral(
        "0000000002800168,0280000004fe0168,00000168028002ce,0280016804fe02ce,"
        "0000000003c0021c,03c00000077e021c,0000021c03c00436,03c0021c077e0436");
    const QString text = storeScenceCommand4ch(list, 1);
    QCOMPARE(text, QStringLiteral(
        "a5" "010000000002800168" "020280000004fe0168" "0300000168028002ce" "040280016804fe02ce"
        "050000000003c0021c" "0603c00000077e021c" "070000021c03c00436" "0803c0021c077e0436" "01"));
    // Eight items of 2 + 16 digits, plus a5 and the scene byte, give 148 digits or 74 bytes.
    // Framing adds 55, seq and two CRC bytes for 78.
    QCOMPARE(text.size(), 148);
    QVERIFY(storeScenceHasWindows(text));
    QCOMPARE(commandFrame(text, 1).size(), 78 * 2);
    // Scene 5 is out of range, so the last byte is 00 while the items stay as given.
    QVERIFY(storeScenceCommand4ch(list, 5).endsWith(QLatin1String("0436" "00")));
}

void TestDeviceCommands::storeScence9ch()
{
    const QString text = storeScenceCommand9ch(hexList(18), 4);
    // Eighteen items give 2 + 18 × 18 + 2 = 328 digits and a 168-byte frame.
    QCOMPARE(text.size(), 328);
    QVERIFY(storeScenceHasWindows(text));
    QCOMPARE(commandFrame(text, 1).size(), 168 * 2);
    QVERIFY(text.startsWith(QLatin1String("a5") + QLatin1String("01") + QLatin1String("0000000000011111")));
    // Item k starts at digit 2 + 18 (k - 1).
    QCOMPARE(text.mid(2 + 18 * 9, 2), QStringLiteral("0a"));
    QCOMPARE(text.mid(2 + 18 * 9 + 2, 16), QStringLiteral("00000000000aaaaa"));
    // Item 18 carries index 12, the hex form of 18.
    QCOMPARE(text.mid(2 + 18 * 17, 2), QStringLiteral("12"));
    QCOMPARE(text.right(2), QStringLiteral("04"));
}

void TestDeviceCommands::storeScenceWrongItemCount_data()
{
    QTest::addColumn<bool>("nine");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("4ch, 7 items") << false << hexList(7) << 7;
    QTest::newRow("4ch, 9 items") << false << hexList(9) << 9;
    // The logged count is the number of comma-separated parts. A trailing comma adds an empty
    // ninth part, and an empty string still splits into one part.
    QTest::newRow("4ch, trailing comma") << false << hexList(8) + "," << 9;
    QTest::newRow("4ch, empty") << false << QString() << 1;
    QTest::newRow("9ch, 8 items") << true << hexList(8) << 8;
}

void TestDeviceCommands::storeScenceWrongItemCount()
{
    QFETCH(bool, nine);
    QFETCH(QString, list);
    QFETCH(int, count);
    // ignoreMessage also fails the test if the debug line never appears, so the log is checked
    // along with the result.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("list error: %1").arg(count)));
    const QString text = nine ? storeScenceCommand9ch(list, 1) : storeScenceCommand4ch(list, 1);
    QCOMPARE(text, QStringLiteral("a501"));
    QVERIFY(!storeScenceHasWindows(text));
    QCOMPARE(commandFrame(text, 1), QStringLiteral("55a50101b9e0"));
}

void TestDeviceCommands::storeScenceItemsUnchanged_data()
{
    // The right item count is all that is asked of a list: its items are
    // numbered and passed on as they are.
    QTest::addColumn<bool>("nine");
    QTest::addColumn<QStringList>("items");
    QStringList shortItem = hexList(8).split(',');
    shortItem[2] = "12ab";
    QStringList notHex = hexList(8).split(',');
    notHex[7] = "zz 0x";
    QStringList longItem = hexList(18).split(',');
    longItem[17] += "ffff";
    QTest::newRow("4ch, a short item") << false << shortItem;
    // Seven commas split into eight empty items, the right count, so the command holds only the
    // eight indexes between a5 and the scene byte.
    QTest::newRow("4ch, empty items") << false << QString(7, ',').split(',');
    QTest::newRow("4ch, not hex") << false << notHex;
    QTest::newRow("9ch, a long item") << true << longItem;
}

void TestDeviceCommands::storeScenceItemsUnchanged()
{
    QFETCH(bool, nine);
    QFETCH(QStringList, items);
    QString expected = "a5";
    // Rebuilds the command by hand: index k + 1 in two hex digits, the item unchanged, then scene
    // 3.
    for (int k = 0; k < items.size(); ++k)
        expected += QStringLiteral("%1").arg(k + 1, 2, 16, QLatin1Char('0')) + items.at(k);
    expected += "03";
    const QString list = items.join(',');
    const QString text = nine ? storeScenceCommand9ch(list, 3) : storeScenceCommand4ch(list, 3);
    QCOMPARE(text, expected);
    QVERIFY(storeScenceHasWindows(text));
}

void TestDeviceCommands::storeScenceFromPreview()
{
    // The road of a scene: preview layout, window conversion, command text.
    const QString coord = QStringLiteral("4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198,0,674,404");
    const QString text = storeScenceCommand4ch(coordsToHex4ch(674, 404, coord, 0), 2);
    // The last argument of coordsToHex4ch, 0 or 1, must make no difference to the command for this
    // layout.
    QCOMPARE(text, storeScenceCommand4ch(coordsToHex4ch(674, 404, coord, 1), 2));
    // Item 1 decodes to the words 0, 0, 640, 360 and item 8 to 960, 540, 1918, 1078, the same
    // items as storeScence4ch's list.
    QCOMPARE(text.mid(2, 18), QStringLiteral("010000000002800168"));
    QCOMPARE(text.mid(2 + 18 * 7, 18), QStringLiteral("0803c0021c077e0436"));
    QCOMPARE(text.right(2), QStringLiteral("02"));
}

QTEST_APPLESS_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
