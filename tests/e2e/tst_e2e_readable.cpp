// What a person can read on the real window at its start size and at
// 800 x 600, with this desktop's fonts: each row status with its lamp inside
// the row's State cell and clear of the scroll bar, the switching label
// greyed while its button is disabled, the device dialog's longest hint
// inside the dialog, every digit of a typed switching interval, and the
// chosen rows of the table while it is disabled. Rows are stored before the start; the first row's
// device answers, the second row's address has no device behind it.
#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include "appprocess.h"
#include "desktop.h"
#include "fakedeviceprocess.h"
#include "pixels.h"
#include "sqlitedb.h"
#include "windowlayout.h"

using namespace WindowLayout;

namespace {

const QString windowTitle = QStringLiteral("Quorbalent Control Software(V0109)");

bool ink(QRgb c) { return qGray(c) < 128; }

// The interval field's frame, found on the screenshot: it begins where the
// "Interval" box ends, which its font decides. Its sides are the first
// columns in the switching row that are frame grey most of their height
// (the switching button's follow further right).
QRect intervalField(const QImage &img)
{
    const QRect band(inGroup(0, 430, 90, 100 - 4), QSize(90, 34));
    auto frameGrey = [](QRgb c) { return Pixels::neutral(c) && qGray(c) >= 140 && qGray(c) <= 190; };
    QList<int> sides;
    for (int x = band.left(); x <= band.right(); ++x) {
        int n = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            n += img.valid(x, y) && frameGrey(img.pixel(x, y)) ? 1 : 0;
        if (n >= 18)
            sides << x;
    }
    if (sides.isEmpty())
        return QRect();
    const int left = sides.first();
    int right = -1;
    for (int x : sides) {
        if (x >= left + 20 && x <= left + 30)
            right = x;
    }
    if (right < 0)
        return QRect();
    int top = -1, bottom = -1;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        int n = 0;
        for (int x = left + 3; x <= right - 3; ++x)
            n += frameGrey(img.pixel(x, y)) ? 1 : 0;
        if (n >= right - left - 8) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0 || bottom - top < 20)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// How many pixels of a cell's text reach the given contrast with the
// cell's background, and the highest contrast there. Only neutral pixels
// count: the status lamp is not text.
struct TextContrast
{
    int strong = 0;
    double best = 1;
};

TextContrast textContrast(const QImage &img, const QRect &cell, double wanted)
{
    const QRgb background = Pixels::commonColour(img, cell);
    TextContrast result;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (!Pixels::neutral(c))
                continue;
            const double k = Pixels::contrast(c, background);
            result.best = qMax(result.best, k);
            if (k >= wanted)
                ++result.strong;
        }
    }
    return result;
}

bool lightRow(const QImage &img, int row)
{
    return qGray(Pixels::commonColour(img, rowNameCell(row))) > 220;
}

} // namespace

class TstE2eReadable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void storedRowsShowWhole();
    void everyStatusShowsItsLamp();
    void dialogHintInsideTheDialog();
    void smallWindowKeepsTheTable();
    void intervalShowsEveryDigit();
    void disabledSelectionReadable();

private:
    QImage shot(const QString &name);
    // Screenshots until test passes on one, bounded in time.
    QImage waitForShot(const QString &name, const std::function<bool(const QImage &)> &test, int timeoutMs);
    QImage waitForChange(const QString &name, const QImage &before, const QRect &area, int timeoutMs = 10000);
    void checkLamp(const QImage &img, int row, const Pixels::Test &lamp, const char *what);

    Desktop desk;
    AppProcess app;
    FakeDeviceProcess devices;
    QTemporaryDir work;
};

void TstE2eReadable::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("QUOR_DEVNS"))
        QFAIL("run through netns-pair: no device namespace");
    QVERIFY(work.isValid());
    QDir().mkpath(QStringLiteral(SHOT_DIR));

    QVERIFY2(devices.start(QStringLiteral(FAKEDEVICE_PROGRAM), 1, work.filePath(QStringLiteral("devices.rec"))),
             "the fake device did not come up");

    // The store the program finds in its working folder at start.
    const QString appDir = work.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(appDir));
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(appDir));
    {
        SqliteDb store;
        QVERIFY(store.connectDb());
        QVERIFY(store.createDbTable());
        // Row 1's address lies in the host's network with nobody behind it.
        const QStringList ips{FakeDeviceProcess::deviceAddress(0), QStringLiteral("192.0.2.99"), FakeDeviceProcess::deviceAddress(0), FakeDeviceProcess::deviceAddress(0)};
        for (int i = 0; i < ips.size(); ++i) {
            QVERIFY(store.insertDb(QStringLiteral("Dev%1").arg(i + 1), ips.at(i),
                                   QStringLiteral("00:11:22:33:44:%1").arg(i + 50), QStringLiteral("8234"),
                                   QString(), QString(), QString()));
        }
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    QVERIFY(QDir::setCurrent(here));

    QVERIFY2(desk.start(), "no virtual display");
    app.setDisplay(desk.display());
    app.setWorkingDirectory(appDir);
    QVERIFY(app.start(QStringLiteral(APP_EXECUTABLE)));
    QVERIFY2(desk.waitForWindow(windowTitle), "no window");
    QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral(": init$")), 15000), qPrintable(app.allText()));
    QVERIFY2(desk.waitForDrawn(controlColumn()), "the window was never drawn");
}

void TstE2eReadable::cleanupTestCase()
{
    app.stop();
    devices.stop();
    desk.stop();
}

QImage TstE2eReadable::shot(const QString &name)
{
    return desk.grab(QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

QImage TstE2eReadable::waitForShot(const QString &name, const std::function<bool(const QImage &)> &test,
                                   int timeoutMs)
{
    return desk.waitForShot(test, timeoutMs, QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

QImage TstE2eReadable::waitForChange(const QString &name, const QImage &before, const QRect &area, int timeoutMs)
{
    return desk.waitForChange(before, area, timeoutMs, QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

void TstE2eReadable::checkLamp(const QImage &img, int row, const Pixels::Test &lamp, const char *what)
{
    const QRect cell = rowState(row);
    QVERIFY2(Pixels::contains(img, cell, lamp),
             qPrintable(QStringLiteral("row %1: no %2 lamp in its State cell").arg(row).arg(QLatin1String(what))));
    // The whole lamp, 11 across, lies in the cell: it is neither cut by the
    // column's end nor by the scroll bar that begins there.
    const QRect lampRect = Pixels::bounds(img, cell.adjusted(-20, 0, 20, 0), lamp);
    QVERIFY2(lampRect.width() >= 8 && lampRect.right() < cell.right(),
             qPrintable(QStringLiteral("row %1: %2 lamp at %3..%4, cell ends at %5")
                            .arg(row).arg(QLatin1String(what)).arg(lampRect.left()).arg(lampRect.right())
                            .arg(cell.right())));
}

void TstE2eReadable::storedRowsShowWhole()
{
    // The window's first frame with the stored rows.
    const QImage img = waitForShot(QStringLiteral("readable-start"), [](const QImage &i) {
        return Pixels::contains(i, rowState(0), Pixels::standbyLamp) && Pixels::contains(i, rowState(1), Pixels::standbyLamp);
    }, 10000);
    QVERIFY2(!img.isNull(), "the stored rows never showed");
    // The first row starts right below the header: its lamp lies whole in it.
    for (int row = 0; row < 2; ++row)
        checkLamp(img, row, Pixels::standbyLamp, "\"Standby\"");
    const QRect firstLamp = Pixels::bounds(img, rowState(0), Pixels::standbyLamp);
    QVERIFY2(firstLamp.height() >= 8, "the first row's lamp is cut by the header");
    // The switching label is dark while the window is idle.
    QVERIFY(Pixels::contains(img, playLabelArea(), Pixels::dark));
}

void TstE2eReadable::everyStatusShowsItsLamp()
{
    // The list opens below the box and closes again once an entry is chosen.
    const QRect entry(adapterEntry(0) - QPoint(30, 6), QSize(60, 12));
    const QImage closed = shot(QStringLiteral("readable-adapters-closed"));
    QVERIFY(desk.click(adapterCombo()));
    QVERIFY2(!waitForChange(QStringLiteral("readable-adapters"), closed, entry).isNull(), "the adapter list did not open");
    QVERIFY(desk.click(adapterEntry(0)));
    QVERIFY2(!waitForShot(QStringLiteral("readable-adapter"), [&](const QImage &i) {
        return Desktop::sameArea(i, closed, entry);
    }, 10000).isNull(), "the adapter list did not close");
    QVERIFY(desk.click(rowCheck(0)));
    QVERIFY(desk.click(rowCheck(1)));
    QVERIFY(desk.click(setButton()));

    // Row 1 waits for its device while the first has answered.
    const QImage busy = waitForShot(QStringLiteral("readable-processing"), [](const QImage &img) {
        return Pixels::contains(img, rowState(1), Pixels::processingLamp);
    }, 3000);
    QVERIFY2(!busy.isNull(), "row 1 never showed \"Processing\"");
    checkLamp(busy, 1, Pixels::processingLamp, "\"Processing\"");
    // The button is disabled while commands wait: so is its label's look.
    QVERIFY2(!Pixels::contains(busy, playLabelArea(), Pixels::dark), "the switching label stays black");

    const QImage done = waitForShot(QStringLiteral("readable-set"), [](const QImage &img) {
        return Pixels::contains(img, rowState(1), Pixels::failedLamp);
    }, 15000);
    QVERIFY2(!done.isNull(), "row 1 never showed \"Failed\"");
    checkLamp(done, 0, Pixels::succeedLamp, "\"Succeed\"");
    checkLamp(done, 1, Pixels::failedLamp, "\"Failed\"");

    // "Disposing" keeps each lamp's colour, next to the longer text.
    const QImage idle = waitForShot(QStringLiteral("readable-idle"), [](const QImage &img) {
        return Pixels::contains(img, playLabelArea(), Pixels::dark);
    }, 15000);
    QVERIFY2(!idle.isNull(), "the window did not become idle after the set");
    QVERIFY(desk.click(inGroup(8, 671, 250, 12)));   // the resolution's "Set"
    // The row's text changes; its lamp stays: the frame of before would pass.
    // The state lasts as long as the row's command waits, so the first shot
    // that shows it counts.
    const QImage disposing = waitForShot(QStringLiteral("readable-disposing"), [&](const QImage &img) {
        return !Desktop::sameArea(img, idle, rowState(1));
    }, 10000);
    QVERIFY2(!disposing.isNull(), "row 1 never showed \"Disposing\"");
    checkLamp(disposing, 1, Pixels::failedLamp, "\"Disposing\" (red)");
    const QImage after = waitForShot(QStringLiteral("readable-resolution"), [](const QImage &img) {
        return Pixels::contains(img, playLabelArea(), Pixels::dark);
    }, 15000);
    QVERIFY2(!after.isNull(), "the window did not become idle again");
}

void TstE2eReadable::dialogHintInsideTheDialog()
{
    // Only row 1 selected; its device never echoes a configuration.
    QVERIFY(desk.click(rowCheck(0)));
    // The menu opens at the pointer; "Set" is its first entry.
    const QRect setEntry(rowName(1) + QPoint(4, 4), QSize(40, 12));
    const QImage noMenu = shot(QStringLiteral("readable-no-menu"));
    QVERIFY(desk.click(rowName(1), 3));
    const QImage menu = waitForChange(QStringLiteral("readable-menu"), noMenu, setEntry);
    QVERIFY2(!menu.isNull(), "no menu on the row");
    QVERIFY(desk.click(rowName(1) + QPoint(20, 10)));
    const QString title = QStringLiteral("Setting device parameters");
    QVERIFY2(desk.waitForWindow(title, 5000), "no device dialog");
    const QRect dialog = desk.windowGeometry(title);
    QVERIFY(dialog.width() >= 520 && dialog.height() >= 130);
    // Keys reach the dialog once it shows its contents.
    QVERIFY2(!waitForChange(QStringLiteral("readable-dialog"), menu, dialog).isNull(), "the dialog stays blank");
    QVERIFY(desk.key(QStringLiteral("Return")));

    const QImage img = waitForShot(QStringLiteral("readable-dialog-hint"), [dialog](const QImage &i) {
        return Pixels::contains(i, dialog, Pixels::hintRed);
    }, 5000);
    QVERIFY2(!img.isNull(), "no hint in the dialog");
    const QRect hint = Pixels::bounds(img, dialog, Pixels::hintRed);
    // Wrapped on two lines, its last character (the "！") well inside.
    QVERIFY2(hint.right() <= dialog.right() - 4 && hint.bottom() <= dialog.bottom() - 4,
             qPrintable(QStringLiteral("hint at %1,%2 %3x%4 in a dialog %5x%6").arg(hint.x()).arg(hint.y())
                            .arg(hint.width()).arg(hint.height()).arg(dialog.width()).arg(dialog.height())));
    QVERIFY2(hint.height() > 20, "the hint did not wrap: its end is cut");
    // "Cancel", the last of the buttons 86 below the dialog's top.
    QVERIFY(desk.click(dialog.topLeft() + QPoint(381, 98)));
    QVERIFY2(desk.waitForWindowGone(title), "the dialog stays open");
}

void TstE2eReadable::smallWindowKeepsTheTable()
{
    const QImage big = shot(QStringLiteral("readable-1024x768"));
    QVERIFY(desk.resizeWindow(windowTitle, QSize(800, 600)));
    // Drawn again at its new size.
    const QImage img = waitForChange(QStringLiteral("readable-800x600"), big, QRect(0, 0, 800, 600), 10000);
    QVERIFY2(!img.isNull(), "the window was not drawn at 800 x 600");
    // The left column does not move: the lamps stay where they were.
    checkLamp(img, 0, Pixels::succeedLamp, "\"Succeed\"");
    checkLamp(img, 1, Pixels::failedLamp, "\"Failed\"");
    QVERIFY(desk.resizeWindow(windowTitle, QSize(1024, 768)));
    QVERIFY2(!waitForChange(QStringLiteral("readable-end"), img, QRect(0, 0, 1024, 768), 10000).isNull(),
             "the window was not drawn at 1024 x 768 again");
}

void TstE2eReadable::intervalShowsEveryDigit()
{
    QImage previous = waitForShot(QStringLiteral("readable-interval"), [](const QImage &img) {
        return !intervalField(img).isNull();
    }, 10000);
    const QRect field = intervalField(previous);
    QVERIFY2(!field.isNull(), "no interval field in the switching row");
    QCOMPARE(field.width(), 25);
    QCOMPARE(field.height(), 26);

    // Typed as an operator does, then left with Tab, so that no cursor
    // stands beside the digits.
    const QStringList values{QStringLiteral("255"), QStringLiteral("55"), QStringLiteral("188"),
                             QStringLiteral("88"), QStringLiteral("1")};
    QHash<QString, QImage> seen;
    QHash<QString, QRect> inked;
    for (const QString &value : values) {
        QVERIFY(desk.click(field.center()));
        QVERIFY(desk.key(QStringLiteral("ctrl+a")));
        QVERIFY(desk.type(value));
        QVERIFY(desk.key(QStringLiteral("Tab")));
        // Each value differs from the one before: wait until it is drawn.
        const QRect inside = field.adjusted(1, 1, -1, -1);
        const QImage img = waitForChange(QStringLiteral("readable-interval-%1").arg(value), previous, inside);
        QVERIFY2(!img.isNull(), qPrintable(value + QStringLiteral(" never showed")));
        previous = img;
        QCOMPARE(intervalField(img), field);
        const QRect digits = Pixels::bounds(img, inside, ink);
        QVERIFY2(!digits.isNull(), qPrintable(value));
        // A blank column between the digits and each side of the frame:
        // none runs under it.
        QVERIFY2(digits.left() >= field.left() + 2 && digits.right() <= field.right() - 2,
                 qPrintable(QStringLiteral("%1: digits at %2..%3 in a field at %4..%5").arg(value)
                                .arg(digits.left()).arg(digits.right()).arg(field.left()).arg(field.right())));
        seen.insert(value, img.copy(inside));
        inked.insert(value, digits);
    }
    // A hidden first digit would leave the two-digit picture.
    for (const auto &pair : {qMakePair(QStringLiteral("255"), QStringLiteral("55")),
                             qMakePair(QStringLiteral("188"), QStringLiteral("88"))}) {
        QVERIFY2(seen.value(pair.first) != seen.value(pair.second),
                 qPrintable(pair.first + " looks like " + pair.second));
        QVERIFY2(inked.value(pair.first).width() >= inked.value(pair.second).width() + 5,
                 qPrintable(QStringLiteral("%1 is %2 px wide, %3 %4 px").arg(pair.first)
                                .arg(inked.value(pair.first).width()).arg(pair.second)
                                .arg(inked.value(pair.second).width())));
    }
}

void TstE2eReadable::disabledSelectionReadable()
{
    // Row 1 chosen, row 0 not, whatever the tests before left.
    QImage img = shot(QStringLiteral("readable-chosen"));
    if (lightRow(img, 1))
        QVERIFY(desk.click(rowCheck(1)));
    if (!lightRow(img, 0))
        QVERIFY(desk.click(rowCheck(0)));
    img = waitForShot(QStringLiteral("readable-chosen"), [](const QImage &i) {
        return !lightRow(i, 1) && lightRow(i, 0);
    }, 10000);
    QVERIFY(!img.isNull());

    // On the serial link the table is disabled, in the frame that shows the
    // serial tab's port button.
    const QRect portArea(portButton() - QPoint(20, 6), QSize(40, 12));
    QVERIFY(desk.click(rs232Tab()));
    img = waitForChange(QStringLiteral("readable-chosen-disabled"), img, portArea);
    QVERIFY2(!img.isNull(), "the serial tab did not show");
    const QRgb chosen = Pixels::commonColour(img, rowNameCell(1));
    const QRgb other = Pixels::commonColour(img, rowNameCell(0));
    const double apart = Pixels::contrast(chosen, other);
    QVERIFY2(apart >= 1.5, qPrintable(QStringLiteral("chosen row %1 against %2: %3:1").arg(chosen, 0, 16)
                                          .arg(other, 0, 16).arg(apart)));
    const QList<QPair<const char *, QRect>> cells{{"name", rowNameCell(1)}, {"address", rowIpCell(1)},
                                                  {"status", rowState(1)}};
    for (const auto &cell : cells) {
        const TextContrast text = textContrast(img, cell.second, 3.0);
        // Stems of the text, not a stray pixel.
        QVERIFY2(text.strong >= 10, qPrintable(QStringLiteral("%1 of the chosen row: %2 pixels at 3:1, at best %3:1")
                                                   .arg(QLatin1String(cell.first)).arg(text.strong)
                                                   .arg(text.best, 0, 'f', 2)));
    }
    QVERIFY(desk.click(networkTab()));
    QVERIFY2(!waitForChange(QStringLiteral("readable-network-again"), img, portArea).isNull(),
             "the network tab did not show again");
}

QTEST_GUILESS_MAIN(TstE2eReadable)
#include "tst_e2e_readable.moc"
