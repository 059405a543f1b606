// A channel window's border on the real window after a drag with the real
// pointer: once the button is released it is black when the pointer is off
// the window and its bands, white when it is on them, whichever band was
// held and however fast the pointer went. Each drag starts from the 2 x 2
// preset, on window 1.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "appprocess.h"
#include "desktop.h"
#include "windowlayout.h"

using namespace WindowLayout;

namespace {

const QString windowTitle = QStringLiteral("Quorbalent Control Software(V0109)");
// Nowhere near the window's controls: right of and below the main window.
const QPoint away(1200, 1000);

// Window 1 of the 2 x 2 preset on the screen: 333 x 198 at the layout
// area's top-left corner.
const QRect window1(layoutArea().topLeft(), QSize(333, 198));

// The preview is drawn translucent, so the border shows a little of what
// lies under it: white is light in every channel, black dark in every one.
bool borderWhite(QRgb c)
{
    return qMin(qRed(c), qMin(qGreen(c), qBlue(c))) >= 195;
}

bool borderBlack(QRgb c)
{
    return qMax(qRed(c), qMax(qGreen(c), qBlue(c))) <= 70;
}

// A point in the middle of each side of rect's 4-pixel border.
QVector<QPoint> borderPoints(const QRect &r)
{
    return {QPoint(r.center().x(), r.top() + 2), QPoint(r.center().x(), r.bottom() - 2),
            QPoint(r.left() + 2, r.center().y()), QPoint(r.right() - 2, r.center().y())};
}

} // namespace

class TstE2eWindowBorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void borderAfterRelease_data();
    void borderAfterRelease();

private:
    // Screenshots until every border point of rect has the colour wanted,
    // bounded in time; the last one's colours in *seen.
    bool waitForBorder(const QRect &rect, bool white, int timeoutMs, const QString &name, QString *seen);

    Desktop desk;
    AppProcess app;
    QTemporaryDir work;
};

void TstE2eWindowBorder::initTestCase()
{
    QVERIFY(work.isValid());
    QDir().mkpath(QStringLiteral(SHOT_DIR));
    QVERIFY2(desk.start(), "no virtual display");
    app.setDisplay(desk.display());
    app.setWorkingDirectory(work.path());
    QVERIFY(app.start(QStringLiteral(APP_EXECUTABLE)));
    QVERIFY2(desk.waitForWindow(windowTitle), "no window");
    QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral(": init$")), 15000), qPrintable(app.allText()));
    QVERIFY2(desk.waitForDrawn(controlColumn()), "the window was never drawn");
    QVERIFY(desk.moveTo(away));
}

void TstE2eWindowBorder::cleanupTestCase()
{
    app.stop();
    desk.stop();
}

bool TstE2eWindowBorder::waitForBorder(const QRect &rect, bool white, int timeoutMs, const QString &name,
                                       QString *seen)
{
    return !desk.waitForShot([&](const QImage &img) {
        bool all = true;
        seen->clear();
        for (const QPoint &p : borderPoints(rect)) {
            const QRgb c = img.pixel(p);
            all = all && (white ? borderWhite(c) : borderBlack(c));
            *seen += QStringLiteral(" %1,%2: %3").arg(p.x()).arg(p.y()).arg(QColor(c).name());
        }
        return all;
    }, timeoutMs, QStringLiteral(SHOT_DIR "/border-%1.png").arg(name)).isNull();
}

void TstE2eWindowBorder::borderAfterRelease_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QRect>("after");
    QTest::addColumn<bool>("white");

    const QRect w = window1;
    const QRect full(w.topLeft(), layoutArea().size());
    const int fast = 0, slow = 20;
    const QPoint right(w.right() - 1, w.center().y()), bottom(w.center().x(), w.bottom() - 1),
            top(w.center().x(), w.top() + 1), left(w.left() + 1, w.center().y());
    // The right and bottom edges stop at the layout area's, the left and top
    // ones at its start and 8 short of the opposite edge.
    QTest::newRow("right, fast, out past the preview") << right << QPoint(1150, right.y()) << fast
            << QRect(w.topLeft(), QSize(full.width(), w.height())) << false;
    QTest::newRow("right, slow, out past the preview") << right << QPoint(1150, right.y()) << slow
            << QRect(w.topLeft(), QSize(full.width(), w.height())) << false;
    QTest::newRow("bottom, fast, out below the preview") << bottom << QPoint(bottom.x(), 700) << fast
            << QRect(w.topLeft(), QSize(w.width(), full.height())) << false;
    QTest::newRow("top, fast, out above the preview") << top << QPoint(top.x(), 1) << fast << w << false;
    QTest::newRow("left, fast, out left of the preview") << left << QPoint(200, left.y()) << fast << w << false;
    QTest::newRow("right-bottom, fast, out of the preview") << QPoint(w.right() - 1, w.bottom() - 1)
            << QPoint(1150, 700) << fast << full << false;
    QTest::newRow("left-top, fast, past the opposite corner") << QPoint(w.left() + 1, w.top() + 1)
            << QPoint(900, 500) << fast << QRect(w.right() - 7, w.bottom() - 7, 8, 8) << false;
    // Dragged by its inner area, the window stops at the layout area's right
    // edge; the pointer goes on.
    QTest::newRow("inner area, fast, out of the preview") << w.center() << QPoint(1150, w.center().y() + 40)
            << fast << QRect(QPoint(layoutArea().right() + 1 - w.width(), w.top() + 40), w.size()) << false;
    // The band follows the pointer: released on it.
    QTest::newRow("right, slow, released on the band") << right << QPoint(800, right.y()) << slow
            << QRect(w.left(), w.top(), 800 + 4 - w.left(), w.height()) << true;
    // The window shrinks to 8 under the pointer: released on its other band.
    QTest::newRow("right, fast, released on the left band") << right << QPoint(w.left() + 2, right.y()) << fast
            << QRect(w.topLeft(), QSize(8, w.height())) << true;
}

void TstE2eWindowBorder::borderAfterRelease()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, stepMs);
    QFETCH(QRect, after);
    QFETCH(bool, white);

    // The 2 x 2 preset; the pointer passes over window 1 and leaves it.
    QVERIFY(desk.click(presetButton(4)));
    QVERIFY(desk.moveTo(window1.center()));
    QTest::qWait(100);
    QVERIFY(desk.moveTo(away));
    QString seen;
    QVERIFY2(waitForBorder(window1, false, 3000, QStringLiteral("before"), &seen),
             qPrintable(QStringLiteral("window 1 is not black at its place before the drag:") + seen));

    QVERIFY(desk.drag(from, to, stepMs > 0 ? 10 : 2, stepMs));
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
    QVERIFY2(waitForBorder(after, white, 2000, name, &seen),
             qPrintable(QStringLiteral("released at %1,%2: border not %3:").arg(to.x()).arg(to.y())
                            .arg(white ? QStringLiteral("white") : QStringLiteral("black")) + seen));
    // And it stays so while the pointer rests (a screenshot taken before the
    // window had the drag would show the colour of before).
    QTest::qWait(500);
    QVERIFY2(waitForBorder(after, white, 0, name, &seen),
             qPrintable(QStringLiteral("the border changed again:") + seen));
    if (white) {
        // The pointer leaves the window: black again.
        QVERIFY(desk.moveTo(away));
        QVERIFY2(waitForBorder(after, false, 2000, name + QStringLiteral("-left"), &seen),
                 qPrintable(QStringLiteral("the pointer left, the border stays:") + seen));
    }
}

QTEST_GUILESS_MAIN(TstE2eWindowBorder)
#include "tst_e2e_windowborder.moc"
