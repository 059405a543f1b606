/*
 * Checks the compiled-in resource tree against fixed expectations. files() lists a resource folder
 * recursively and in sorted order, and each test slot compares that listing, or files named in it,
 * with hand-written names and counts. Adding or removing any file under :/components or :/images
 * changes these counts, so they must move with the resource set.
 */
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

// The resource set compiled into the application: every file the interface
// loads is there, and every picture decodes.
class TstResources : public QObject
{
    Q_OBJECT

private:
    static QStringList files(const QString &dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        // Sorted so a listing compares equal to a sorted expected list whatever order the iterator
        // yields.
        out.sort();
        return out;
    }

private slots:
    void fileSet()
    {
        QStringList all = files(QStringLiteral(":/components"))
                + files(QStringLiteral(":/images"));
        all << QStringLiteral(":/main.qml");
        QVERIFY(QFile::exists(QStringLiteral(":/main.qml")));
        // 19 component files, 72 image files and main.qml make 92; there are 72 images because the
        // checks below find 71 PNGs plus the .ico.
        QCOMPARE(all.size(), 92);

        const QStringList components = {
            "DelModeDialog", "DeviceTable", "DialogMaker", "DragChx4ch", "DragChx9ch", "HelpInfo",
            "RectChx", "RectGrid", "SaveModeDialog", "SearchBar", "SelfBtn4ch", "SelfBtn9ch",
            "SelfDefineMode", "SetAllDialog", "SetDevDialog", "TipsDialog", "TipsRect"};
        QStringList expected;
        for (const QString &c : components)
            expected << QStringLiteral(":/components/") + c + QStringLiteral(".qml");
        expected << QStringLiteral(":/components/modeCoord.js") << QStringLiteral(":/components/textCut.js");
        expected.sort();
        // Exact match: the 17 QML files plus the two scripts, with no extra file allowed.
        QCOMPARE(files(QStringLiteral(":/components")), expected);

        const QStringList images = files(QStringLiteral(":/images"));
        int png = 0;
        for (const QString &f : images)
            png += f.endsWith(QLatin1String(".png"));
        QCOMPARE(png, 71);
        QVERIFY(images.contains(QStringLiteral(":/images/split_icon.ico")));
    }

    void picturesDecode()
    {
        for (const QString &f : files(QStringLiteral(":/images"))) {
            QImage image(f);
            QVERIFY2(!image.isNull(), qPrintable(f));
            // Decoding alone is not enough; each picture must also be at least 16 pixels in each
            // direction.
            QVERIFY2(image.width() >= 16 && image.height() >= 16, qPrintable(f));
        }
    }

    // Every picture a document names by file is in the set.
    void namedPictures()
    {
        QStringList names = {"background", "no_logo", "logo_pelumra", "deleteChx", "clearAll",
                             "four_btn", "four_btn_bk", "avg8", "avg8_bk", "big1small5_btn",
                             "big1small5_bk", "big1small7_btn", "big1small7_bk", "six_avg_btn",
                             "six_avg_bk", "nine_btn", "nine_btn_bk"};
        for (int n = 1; n <= 9; ++n)
            names << QString::number(n) << QString::number(n) + QStringLiteral("bk");
        for (const char *stem : {"two_btn1", "two_btn3", "left1right2_btn", "top1bottom2",
                                 "left2right1", "full_left_top", "two_small", "left3right1",
                                 "top1bottom3", "top2bottom1", "avg3", "full_left_bottom",
                                 "full_right_top", "full_right_bottom", "left1right3_btn",
                                 "top3bottom1", "two_btn2", "two_btn4"})
            names << QLatin1String(stem) << QLatin1String(stem) + QStringLiteral("_bk");
        // 17 fixed names, 18 from the digits 1 to 9 with and without bk, and 36 from the 18 stems
        // with and without _bk make 71 distinct names. Since fileSet counts exactly 71 PNGs, every
        // PNG in the set is one of these.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 71);
        for (const QString &n : names)
            QVERIFY2(QFile::exists(QStringLiteral(":/images/") + n + QStringLiteral(".png")),
                     qPrintable(n));
    }

    void logoTwins()
    {
        QFile a(QStringLiteral(":/images/no_logo.png"));
        QFile b(QStringLiteral(":/images/logo_pelumra.png"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY(b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QVERIFY(!bytes.isEmpty());
        // The two logo files must be byte-for-byte identical, and neither may be empty.
        QCOMPARE(b.readAll(), bytes);
    }
};

QTEST_GUILESS_MAIN(TstResources)

#include "tst_resources.moc"
