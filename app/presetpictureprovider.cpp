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
    // Filtering happens on premultiplied colours, as in a texture.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

    for (int j = 0; j < shown.height(); ++j) {
        const QRgb *top = reinterpret_cast<const QRgb *>(src.constScanLine(ys[j].a));
        const QRgb *bottom = reinterpret_cast<const QRgb *>(src.constScanLine(ys[j].b));
        const double wy = ys[j].w;
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(j));
        for (int i = 0; i < shown.width(); ++i) {
            const Tap &x = xs[i];
            auto mix = [&](int shift) {
                auto c = [shift](QRgb p) { return double((p >> shift) & 0xff); };
                const double upper = c(top[x.a]) * (1 - x.w) + c(top[x.b]) * x.w;
                const double lower = c(bottom[x.a]) * (1 - x.w) + c(bottom[x.b]) * x.w;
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
