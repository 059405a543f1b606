#ifndef PIXELS_H
#define PIXELS_H

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cmath>
#include <functional>

// What a person sees at a place on a screenshot: a status lamp's colour, the
// channel whose window covers a point of the preview.
namespace Pixels {

using Test = std::function<bool(QRgb)>;

inline bool near(QRgb c, int r, int g, int b, int tolerance)
{
    return qAbs(qRed(c) - r) <= tolerance && qAbs(qGreen(c) - g) <= tolerance
            && qAbs(qBlue(c) - b) <= tolerance;
}

// Lamps are drawn opaque in the device table.
inline bool succeedLamp(QRgb c) { return near(c, 0, 255, 0, 40); }     // lime
inline bool failedLamp(QRgb c) { return near(c, 255, 0, 0, 40); }      // red
inline bool standbyLamp(QRgb c) { return near(c, 189, 183, 107, 25); } // DarkKhaki
inline bool processingLamp(QRgb c) { return near(c, 255, 255, 0, 40); } // yellow
// The hint texts of the device dialog.
inline bool hintRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
inline bool dark(QRgb c) { return qGray(c) < 60; }

inline bool neutral(QRgb c)
{
    return qAbs(qRed(c) - qGreen(c)) < 30 && qAbs(qGreen(c) - qBlue(c)) < 30 && qAbs(qRed(c) - qBlue(c)) < 30;
}

// Relative luminance of an sRGB colour and the contrast ratio of two, as
// the accessibility guidelines define them (1 to 21).
inline double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The colour most pixels in rect have: a cell's background.
inline QRgb commonColour(const QImage &img, const QRect &rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (img.valid(x, y))
                ++counts[img.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// The smallest rectangle around the pixels in rect that pass test; null
// when none does.
inline QRect bounds(const QImage &img, const QRect &rect, const Test &test)
{
    QRect found;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (img.valid(x, y) && test(img.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

inline bool contains(const QImage &img, const QRect &rect, const Test &test)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (img.valid(x, y) && test(img.pixel(x, y)))
                return true;
        }
    }
    return false;
}

// The channel (1 to 9) whose colour is nearest to the 5 x 5 pixels around p,
// or 0 when the empty preview's gray is nearer. The preview is drawn
// translucent, so colours are compared after the same blending.
inline int channelAt(const QImage &img, const QPoint &p)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (!img.valid(p.x() + dx, p.y() + dy))
                continue;
            const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
            ++n;
        }
    }
    if (n == 0)
        return -1;
    r /= n;
    g /= n;
    b /= n;
    static const QColor colours[] = {QColor("gray"), QColor("red"), QColor("lime"), QColor("yellow"),
                                     QColor("CornflowerBlue"), QColor("Cyan"), QColor("Magenta"),
                                     QColor("LightSalmon"), QColor("Lavender"), QColor("DarkKhaki")};
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 10; ++i) {
        // Over a light background at opacity 0.8.
        const int cr = colours[i].red() * 8 / 10 + 48, cg = colours[i].green() * 8 / 10 + 48,
                  cb = colours[i].blue() * 8 / 10 + 48;
        const long d = long(r - cr) * (r - cr) + long(g - cg) * (g - cg) + long(b - cb) * (b - cb);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

inline bool isChannel(const QImage &img, const QPoint &p, int channel)
{
    return channelAt(img, p) == channel;
}

} // namespace Pixels

#endif // PIXELS_H
