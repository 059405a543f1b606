#include "windowconversion.h"

#include "hextext.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Floor to a 32-bit int. A value that is not finite (a preview of exactly
// 8 pixels) counts as 0; one beyond the int range is held at its end.
qint64 floorToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double f = std::floor(v);
    if (f <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (f >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return qint64(f);
}

// Field i of the split list as a number; missing or not a number gives 0.
double field(const QStringList &items, int i)
{
    return i < items.size() ? items.at(i).toDouble() : 0.0;
}

QString coordsToHex(int windows, double disp_w, double disp_h, const QString &coord)
{
    const QStringList items = coord.split(QLatin1Char(','));
    const struct { int flag; double w; double h; } passes[] = {
        { 0, 1280.0, 720.0 },
        { 1, 1920.0, 1080.0 },
    };

    QStringList out;
    for (const auto &pass : passes) {
        // Scale computed once per pass, so every window gets the same factor.
        const double sx = pass.w / (disp_w - 8.0);
        const double sy = pass.h / (disp_h - 8.0);
        for (int k = 0; k < windows; ++k) {
            out << encodeWindow(pass.flag, sx, sy,
                                field(items, 4 * k), field(items, 4 * k + 1),
                                field(items, 4 * k + 2), field(items, 4 * k + 3));
        }
    }
    return out.join(QLatin1Char(','));
}

} // namespace

QString encodeWindow(int resolutionFlag, double sx, double sy,
                     double x, double y, double w, double h)
{
    const qint64 maxX = resolutionFlag == 0 ? 1279 : 1919;
    const qint64 maxY = resolutionFlag == 0 ? 719 : 1079;

    // Each product is a double of its own before it is floored.
    const double px = (x - 4.0) * sx;
    const double py = (y - 4.0) * sy;
    const double pw = w * sx;
    const double ph = h * sy;

    qint64 x1 = qMax<qint64>(0, floorToInt(px));
    qint64 y1 = qMax<qint64>(0, floorToInt(py));
    qint64 x2 = qMax<qint64>(0, x1 + floorToInt(pw));
    qint64 y2 = qMax<qint64>(0, y1 + floorToInt(ph));

    x1 = qMin(x1, maxX);
    x2 = qMin(x2, maxX);
    y1 = qMin(y1, maxY);
    y2 = qMin(y2, maxY);

    // Left and top edges round up to even, right and bottom edges down, so a
    // left edge held at 1279 ends at 1280 and a right edge at 1278.
    if (x1 % 2)
        ++x1;
    if (y1 % 2)
        ++y1;
    if (x2 % 2)
        --x2;
    if (y2 % 2)
        --y2;

    return wordToHex(int(x1)) + wordToHex(int(y1)) + wordToHex(int(x2)) + wordToHex(int(y2));
}

QString coordsToHex4ch(double disp_w, double disp_h, const QString &coord, int border)
{
    Q_UNUSED(border)
    return coordsToHex(4, disp_w, disp_h, coord);
}

QString coordsToHex9ch(double disp_w, double disp_h, const QString &coord, int border)
{
    Q_UNUSED(border)
    return coordsToHex(9, disp_w, disp_h, coord);
}
