#include "presetpictureprovider.h"

#include <QQmlEngine>
#include <QtMath>

QString PresetPictureProvider::providerName()
{
    return QStringLiteral("preset");
}

PresetPictureProvider::PresetPictureProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage PresetPictureProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage picture(QStringLiteral(":/") + id);
    if (size)
        *size = picture.size();
    if (picture.isNull() || !requestedSize.isValid() || requestedSize == picture.size())
        return picture;
    const QImage shown = reduced(picture, requestedSize);
    if (size)
        *size = shown.size();
    return shown;
}

QImage PresetPictureProvider::reduced(const QImage &picture, const QSize &shown)
{
    if (picture.isNull() || shown.isEmpty())
        return QImage();
    // Filtering happens on premultiplied colours, as in a texture; only the
    // pixels sampled are premultiplied.
    const QImage src = picture.format() == QImage::Format_ARGB32
            || picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32
            ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const bool premultiplied = src.format() != QImage::Format_ARGB32;
    QImage out(shown, QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width(), sh = src.height();

    // For each shown column (row): the two picture columns around its centre
    // and the weight of the second; outside the picture the edge repeats.
    struct Tap { int a, b; double w; };
    auto taps = [](int shownCount, int srcCount) {
        QVector<Tap> t(shownCount);
        for (int i = 0; i < shownCount; ++i) {
            const double u = (i + 0.5) * srcCount / shownCount - 0.5;
            const int a = qFloor(u);
            t[i] = {qBound(0, a, srcCount - 1), qBound(0, a + 1, srcCount - 1), u - a};
        }
        return t;
    };
    const QVector<Tap> xs = taps(shown.width(), sw);
    const QVector<Tap> ys = taps(shown.height(), sh);
    auto pixel = [&](const QRgb *line, int x) { return premultiplied ? line[x] : qPremultiply(line[x]); };

    for (int j = 0; j < shown.height(); ++j) {
        const QRgb *top = reinterpret_cast<const QRgb *>(src.constScanLine(ys[j].a));
        const QRgb *bottom = reinterpret_cast<const QRgb *>(src.constScanLine(ys[j].b));
        const double wy = ys[j].w;
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(j));
        for (int i = 0; i < shown.width(); ++i) {
            const Tap &x = xs[i];
            const QRgb p[4] = {pixel(top, x.a), pixel(top, x.b), pixel(bottom, x.a), pixel(bottom, x.b)};
            auto mix = [&](int shift) {
                auto c = [shift](QRgb v) { return double((v >> shift) & 0xff); };
                const double upper = c(p[0]) * (1 - x.w) + c(p[1]) * x.w;
                const double lower = c(p[2]) * (1 - x.w) + c(p[3]) * x.w;
                return uint(qBound(0, qRound(upper * (1 - wy) + lower * wy), 255)) << shift;
            };
            line[i] = mix(24) | mix(16) | mix(8) | mix(0);
        }
    }
    return out;
}

void addPresetPictures(QQmlEngine *engine)
{
    // The engine owns the provider.
    engine->addImageProvider(PresetPictureProvider::providerName(), new PresetPictureProvider);
}
