/*
 * Checks how window rectangles of a preview, given as x,y,w,h text with a 4-pixel margin, become
 * hex items of left, top, right and bottom edges, first for 1280 x 720 output and then for 1920 x
 * 1080. The cases fix the scaling, the holding of edges inside the output, the even rounding of
 * edges, and how missing, extra and non-numeric fields are read.
 */
#include "windowconversion.h"

#include <QtTest>

namespace {

// Quarters of the 666 x 396 area inside the margin: 333 × 1280/666 = 640 and 198 × 720/396 = 360.
const QString fourEqual = QStringLiteral("4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198");

// Window 1 as given, windows 2 to 4 empty.
QString firstWindow(const QString &xywh)
{
    return xywh + QStringLiteral(",0,0,0,0,0,0,0,0,0,0,0,0");
}

} // namespace

class TestWindowConversion : public QObject
{
    Q_OBJECT

private slots:
    void fourWindows_data();
    void fourWindows();
    void singleWindow_data();
    void singleWindow();
    void nineWindows();
    void encodeWindow_data();
    void encodeWindow();
};

void TestWindowConversion::fourWindows_data()
{
    QTest::addColumn<QString>("coord");
    QTest::addColumn<int>("border");
    QTest::addColumn<QString>("hexList");

    // Right and bottom edges at 1280 and 720 come out as 1278 (04fe) and 718 (02ce): they are held
    // at the last pixel, 1279 or 719, then made even downwards.
    const QString expected = QStringLiteral(
        "0000000002800168,0280000004fe0168,00000168028002ce,0280016804fe02ce,"
        "0000000003c0021c,03c00000077e021c,0000021c03c00436,03c0021c077e0436");
    QTest::newRow("four equal windows") << fourEqual << 0 << expected;
    QTest::newRow("border has no effect") << fourEqual << 1 << expected;
    QTest::newRow("trailing fields ignored") << fourEqual + QStringLiteral(",0,674,404") << 0 << expected;
    QTest::newRow("further numbers ignored") << fourEqual + QStringLiteral(",100,100,100,100") << 1 << expected;
    // Window 2 has only x = 337, so its left and right edges are both 640 and the rest 0.
    QTest::newRow("missing fields count 0") << QStringLiteral("4,4,333,198,337") << 0
        << QStringLiteral("0000000002800168,0280000002800000,0000000000000000,0000000000000000,"
                          "0000000003c0021c,03c0000003c00000,0000000000000000,0000000000000000");
}

void TestWindowConversion::fourWindows()
{
    QFETCH(QString, coord);
    QFETCH(int, border);
    QFETCH(QString, hexList);
    QCOMPARE(coordsToHex4ch(674, 404, coord, border), hexList);
}

void TestWindowConversion::singleWindow_data()
{
    // Window 1 only: its item for 1280 x 720 and its item for 1920 x 1080.
    QTest::addColumn<double>("dispW");
    QTest::addColumn<double>("dispH");
    QTest::addColumn<QString>("xywh");
    QTest::addColumn<QString>("hd");
    QTest::addColumn<QString>("fullHd");

    QTest::newRow("whole area") << 674.0 << 404.0 << "4,4,666,396"
                                << "0000000004fe02ce" << "00000000077e0436";
    QTest::newRow("whole area, other preview") << 1000.0 << 600.0 << "4,4,992,592"
                                << "0000000004fe02ce" << "00000000077e0436";
    QTest::newRow("zero size at bottom-right") << 674.0 << 404.0 << "670,400,0,0"
                                << "050002d004fe02ce" << "07800438077e0436";
    QTest::newRow("beyond right and bottom") << 674.0 << 404.0 << "700,500,50,50"
                                << "050002d004fe02ce" << "07800438077e0436";
    // The left edge is held at 0 and the width counted from there: 20 × 1280/666 ≈ 38.4 gives 38
    // (0026).
    QTest::newRow("left of and above the area") << 674.0 << 404.0 << "-10,-10,20,20"
                                << "0000000000260024" << "0000000000380036";
    QTest::newRow("fields not numbers") << 674.0 << 404.0 << ",x,5,5"
                                << "0000000000080008" << "00000000000e000c";
    // Top: 16.25 × 720/396 ≈ 29.5 floors to 29 and is made even upwards, 30 (001e).
    QTest::newRow("fractional") << 674.0 << 404.0 << "10.5,20.25,100.75,50.5"
                                << "000c001e00cc0078" << "0012002c013400b4";
    // 117 * (1280 / 156) is 959.9999999999999 in doubles: floor 959, even 958.
    QTest::newRow("product just below whole") << 164.0 << 404.0 << "4,4,117,0"
                                << "0000000003be0000" << "0000000005a00000";
    QTest::newRow("preview of 8 pixels") << 8.0 << 8.0 << "4,4,10,10"
                                << "0000000000000000" << "0000000000000000";
}

void TestWindowConversion::singleWindow()
{
    QFETCH(double, dispW);
    QFETCH(double, dispH);
    QFETCH(QString, xywh);
    QFETCH(QString, hd);
    QFETCH(QString, fullHd);
    // Item 0 is window 1 at 720p, item 4 the same window at 1080p.
    const QStringList items = coordsToHex4ch(dispW, dispH, firstWindow(xywh), 0).split(',');
    QCOMPARE(items.size(), 8);
    QCOMPARE(items.at(0), hd);
    QCOMPARE(items.at(4), fullHd);
}

void TestWindowConversion::nineWindows()
{
    // A 3 x 3 grid: thirds of 1280 are not whole, so odd left edges are made
    // even upwards and odd right edges downwards.
    QStringList coord;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            coord << QString::number(4 + 222 * c) << QString::number(4 + 132 * r) << "222" << "132";
    coord << "0" << "674" << "404";

    // Right edges 426.7 and 853.3 floor to 426 and 852; the third left edge, 853, is made even
    // upwards to 854 (0356).
    const QString expected = QStringLiteral(
        "0000000001aa00f0,01aa0000035400f0,0356000004fe00f0,"
        "000000f001aa01e0,01aa00f0035401e0,035600f004fe01e0,"
        "000001e001aa02ce,01aa01e0035402ce,035601e004fe02ce,"
        "0000000002800168,0280000005000168,05000000077e0168,"
        "00000168028002d0,02800168050002d0,05000168077e02d0,"
        "000002d002800436,028002d005000436,050002d0077e0436");
    QCOMPARE(coordsToHex9ch(674, 404, coord.join(','), 0), expected);
    QCOMPARE(coordsToHex9ch(674, 404, coord.join(','), 1), expected);
    QCOMPARE(coordsToHex9ch(674, 404, QString(), 0).split(',').size(), 18);
}

void TestWindowConversion::encodeWindow_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<QString>("item");

    // Scale 1: preview pixels minus the margin are output pixels.
    QTest::newRow("odd edges made even") << 0 << 5.0 << 7.0 << 10.0 << 12.0 << "00020004000a000e";
    QTest::newRow("left edge held at 1279 ends at 1280") << 0 << 1300.0 << 4.0 << 10.0 << 10.0 << "0500000004fe000a";
    QTest::newRow("top edge held at 719 ends at 720") << 0 << 4.0 << 800.0 << 10.0 << 10.0 << "000002d0000a02ce";
    // x = 4 lies on the margin, so the left edge is 0, and 0 - 20 is held at 0.
    QTest::newRow("negative width from 0") << 0 << 4.0 << 4.0 << -20.0 << 10.0 << "000000000000000a";
    QTest::newRow("any other flag is 1080p") << 7 << 2000.0 << 1200.0 << 0.0 << 0.0 << "07800438077e0436";
    // The right edge 9.5 floors to 9, then 8, which is left of the left edge 10; the edges are not
    // swapped.
    QTest::newRow("floor toward minus infinity") << 0 << 14.0 << 4.0 << -0.5 << 2.0 << "000a000000080002";
}

void TestWindowConversion::encodeWindow()
{
    QFETCH(int, flag);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(QString, item);
    // The :: reaches the global function, which this slot's name hides.
    QCOMPARE(::encodeWindow(flag, 1.0, 1.0, x, y, w, h), item);
}

QTEST_APPLESS_MAIN(TestWindowConversion)
#include "tst_windowconversion.moc"
