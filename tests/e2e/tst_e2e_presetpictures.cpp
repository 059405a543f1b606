// The preset buttons as the real window shows them: each 490 x 490 picture
// at 42 x 42 must be the picture reduced by area (every shown pixel the
// average of the picture pixels it covers), so that no figure loses a stroke.
// The reduction is computed here from the picture files, by a way of its own,
// and laid on the button's face; the screenshot of each button of both
// channel counts is compared with it, and each channel number must keep its
// ink against the fill around it.
#include <QDir>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include "appprocess.h"
#include "desktop.h"
#include "windowlayout.h"

using namespace WindowLayout;

namespace {

const QString windowTitle = QStringLiteral("Quorbalent Control Software(V0109)");
const int buttonSize = 42;

// The pictures of keys 0 to 14, as the buttons of each channel count show them.
const char *const pictures4[15] = {
    "1.png", "2.png", "3.png", "4.png", "four_btn.png", "two_btn1.png", "two_btn3.png",
    "left1right2_btn.png", "top1bottom2.png", "left2right1.png", "full_left_top.png", "two_small.png",
    "left3right1.png", "top1bottom3.png", "top2bottom1.png"};
const char *const pictures9[15] = {
    "1.png", "2.png", "3.png", "avg8.png", "four_btn.png", "4.png", "5.png", "6.png",
    "big1small5_btn.png", "big1small7_btn.png", "7.png", "8.png", "9.png", "six_avg_btn.png",
    "nine_btn.png"};

// The channel-count choice and its two entries below it when open.
const QPoint channelCombo(85, 39);
QPoint channelEntry(int k) { return channelCombo + QPoint(0, 23 + 22 * k); }

// Premultiplied channels of a picture pixel, 0 to 1.
struct Premul {
    double a = 0, r = 0, g = 0, b = 0;
};

Premul premul(QRgb p)
{
    const double a = qAlpha(p) / 255.0;
    return {a, qRed(p) / 255.0 * a, qGreen(p) / 255.0 * a, qBlue(p) / 255.0 * a};
}

// The picture reduced to size x size by area, on premultiplied colours, laid
// on the button's face: white, with the 1-pixel gray frame at its rim.
QImage areaReference(const QImage &picture, int size)
{
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    const double kx = double(src.width()) / size, ky = double(src.height()) / size;
    QImage out(size, size, QImage::Format_RGB32);
    for (int j = 0; j < size; ++j) {
        const double y0 = j * ky, y1 = (j + 1) * ky;
        for (int i = 0; i < size; ++i) {
            const double x0 = i * kx, x1 = (i + 1) * kx;
            Premul sum;
            for (int y = qFloor(y0); y < qMin(src.height(), qCeil(y1)); ++y) {
                const double wy = qMin<double>(y + 1, y1) - qMax<double>(y, y0);
                for (int x = qFloor(x0); x < qMin(src.width(), qCeil(x1)); ++x) {
                    const double w = wy * (qMin<double>(x + 1, x1) - qMax<double>(x, x0));
                    const Premul p = premul(src.pixel(x, y));
                    sum.a += w * p.a;
                    sum.r += w * p.r;
                    sum.g += w * p.g;
                    sum.b += w * p.b;
                }
            }
            const double area = kx * ky;
            const bool rim = i == 0 || j == 0 || i == size - 1 || j == size - 1;
            const double face = rim ? 128 / 255.0 : 1.0;
            auto over = [&](double c) { return qBound(0, qRound((c / area + (1 - sum.a / area) * face) * 255), 255); };
            out.setPixel(i, j, qRgb(over(sum.r), over(sum.g), over(sum.b)));
        }
    }
    return out;
}

int channelDifference(QRgb p, QRgb q)
{
    return qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
}

// Mean over the button of the largest channel difference.
double meanDifference(const QImage &shot, const QPoint &at, const QImage &ref)
{
    double sum = 0;
    for (int y = 0; y < ref.height(); ++y) {
        for (int x = 0; x < ref.width(); ++x)
            sum += channelDifference(shot.pixel(at + QPoint(x, y)), ref.pixel(x, y));
    }
    return sum / (ref.width() * ref.height());
}

// The channel numbers of a picture: its dark figures that hold no other dark
// figure within their bounds (the dividing lines and a picture-in-picture
// frame hold the numbers they surround).
QVector<QRect> numbersOf(const QImage &picture)
{
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    auto dark = [&](int x, int y) {
        const QRgb p = src.pixel(x, y);
        return qAlpha(p) > 128 && qGray(p) < 128;
    };
    QVector<int> label(w * h, -1);
    QVector<QRect> figures;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (label[y * w + x] >= 0 || !dark(x, y))
                continue;
            const int id = figures.size();
            QRect bounds;
            QVector<QPoint> stack{QPoint(x, y)};
            label[y * w + x] = id;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                bounds |= QRect(p, QSize(1, 1));
                // The figures' blocks meet at their corners too.
                for (int d = 0; d < 9; ++d) {
                    const QPoint n = p + QPoint(d % 3 - 1, d / 3 - 1);
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h || label[n.y() * w + n.x()] >= 0
                        || !dark(n.x(), n.y()))
                        continue;
                    label[n.y() * w + n.x()] = id;
                    stack.append(n);
                }
            }
            figures.append(bounds);
        }
    }
    QVector<QRect> numbers;
    for (int i = 0; i < figures.size(); ++i) {
        bool holds = false;
        for (int k = 0; k < figures.size() && !holds; ++k)
            holds = k != i && figures[i].contains(figures[k]);
        if (!holds)
            numbers.append(figures[i]);
    }
    return numbers;
}

// Ink of the shown pixels in box: how much darker than the lightest of them
// they are, summed; and that darkest one's depth.
struct Ink {
    double sum = 0;
    int depth = 0;
};

Ink inkOf(const QImage &img, const QRect &box)
{
    int light = 0, darkest = 255;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            light = qMax(light, qGray(img.pixel(x, y)));
            darkest = qMin(darkest, qGray(img.pixel(x, y)));
        }
    }
    Ink ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            ink.sum += light - qGray(img.pixel(x, y));
    }
    ink.depth = light - darkest;
    return ink;
}

} // namespace

class TstE2ePresetPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buttonShowsPictureReducedByArea_data();
    void buttonShowsPictureReducedByArea();

private:
    // A screenshot of the buttons of channel count index 0 (4) or 1 (9).
    QImage buttonsOf(int count);

    Desktop desk;
    AppProcess app;
    QTemporaryDir work;
    QImage shots[2];
    int shownCount = 0;
};

void TstE2ePresetPictures::initTestCase()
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
    // A fresh store starts with 4 channels.
    QVERIFY(desk.moveTo(QPoint(1200, 1000)));
}

void TstE2ePresetPictures::cleanupTestCase()
{
    app.stop();
    desk.stop();
}

QImage TstE2ePresetPictures::buttonsOf(int count)
{
    if (shots[count].isNull()) {
        const QString path = QStringLiteral(SHOT_DIR "/presets-%1ch.png").arg(count ? 9 : 4);
        if (count != shownCount) {
            // The other count's buttons, until the new ones are drawn.
            const QImage before = desk.grab();
            const QRect entry(channelEntry(count) - QPoint(30, 6), QSize(60, 12));
            desk.click(channelCombo);
            if (desk.waitForChange(before, entry, 10000).isNull())
                return QImage();   // the list did not open
            desk.click(channelEntry(count));
            desk.moveTo(QPoint(1200, 1000));
            shownCount = count;
            const QRect buttons(presetButton(0) - QPoint(buttonSize / 2, buttonSize / 2),
                                presetButton(14) + QPoint(buttonSize / 2, buttonSize / 2));
            shots[count] = desk.waitForChange(before, buttons, 10000, path);
            return shots[count];
        }
        // Bounded: the pictures are there once every button's face is
        // drawn; a second shot that matches the first shows it settled.
        QImage last;
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(200);
            const QImage img = desk.grab(path);
            if (!img.isNull() && img == last)
                break;
            last = img;
        }
        shots[count] = last;
    }
    return shots[count];
}

void TstE2ePresetPictures::buttonShowsPictureReducedByArea_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("picture");
    for (int count = 0; count < 2; ++count) {
        for (int key = 0; key < 15; ++key) {
            const QString name = QLatin1String(count ? pictures9[key] : pictures4[key]);
            QTest::addRow("%dch key %d %s", count ? 9 : 4, key, qPrintable(name)) << count << key << name;
        }
    }
}

void TstE2ePresetPictures::buttonShowsPictureReducedByArea()
{
    QFETCH(int, count);
    QFETCH(int, key);
    QFETCH(QString, picture);

    const QImage full(QStringLiteral(PICTURE_DIR "/") + picture);
    QVERIFY2(!full.isNull(), qPrintable(picture));
    const QImage ref = areaReference(full, buttonSize);
    const QImage shot = buttonsOf(count);
    QVERIFY(!shot.isNull());

    // The button's place from the layout, give or take the style's pixel.
    const QPoint nominal = presetButton(key) - QPoint(buttonSize / 2, buttonSize / 2);
    QPoint at = nominal;
    double best = 1e9;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const double d = meanDifference(shot, nominal + QPoint(dx, dy), ref);
            if (d < best) {
                best = d;
                at = nominal + QPoint(dx, dy);
            }
        }
    }
    qInfo("%s: mean difference %.2f levels", qPrintable(picture), best);
    QVERIFY2(best <= 3.0, qPrintable(QStringLiteral("%1 differs from its reduction by area by %2 levels on average")
                                          .arg(picture).arg(best, 0, 'f', 1)));

    // Each number keeps the ink it has in the reduction by area.
    const QVector<QRect> numbers = numbersOf(full);
    QVERIFY2(!numbers.isEmpty(), qPrintable(picture));
    const double kx = double(full.width()) / buttonSize, ky = double(full.height()) / buttonSize;
    for (const QRect &n : numbers) {
        const QRect box(QPoint(qFloor(n.left() / kx), qFloor(n.top() / ky)),
                        QPoint(qFloor(n.right() / kx), qFloor(n.bottom() / ky)));
        const Ink expected = inkOf(ref, box);
        const Ink shown = inkOf(shot, box.translated(at));
        qInfo("  number at %d,%d %dx%d: ink %.0f of %.0f, depth %d of %d", n.x(), n.y(), n.width(), n.height(),
              shown.sum, expected.sum, shown.depth, expected.depth);
        QVERIFY2(shown.sum >= 0.85 * expected.sum && shown.depth >= 0.85 * expected.depth,
                 qPrintable(QStringLiteral("%1: the number at %2,%3 (%4 x %5) shows ink %6 of %7, depth %8 of %9")
                                .arg(picture).arg(n.x()).arg(n.y()).arg(n.width()).arg(n.height())
                                .arg(shown.sum, 0, 'f', 0).arg(expected.sum, 0, 'f', 0).arg(shown.depth)
                                .arg(expected.depth)));
    }
}

QTEST_GUILESS_MAIN(TstE2ePresetPictures)
#include "tst_e2e_presetpictures.moc"
