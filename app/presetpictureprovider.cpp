#include "presetpictureprovider.h"

#include <QQmlEngine>
#include <QVector>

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

namespace {

// The picture pixels one shown pixel covers along one axis, and how much of
// each: in units where a picture pixel is `shownCount` long and a shown pixel
// `srcCount`, every weight is a whole number and a shown pixel's add up to
// `srcCount`.
struct Span {
    int first;
    QVector<int> weights;
};

QVector<Span> spans(int shownCount, int srcCount)
{
    QVector<Span> result(shownCount);
    for (int i = 0; i < shownCount; ++i) {
        const qint64 begin = qint64(i) * srcCount, end = qint64(i + 1) * srcCount;
        Span &s = result[i];
        s.first = int(begin / shownCount);
        const int last = int((end - 1) / shownCount);
        for (int p = s.first; p <= last; ++p)
            s.weights.append(int(qMin(end, qint64(p + 1) * shownCount) - qMax(begin, qint64(p) * shownCount)));
    }
    return result;
}

} // namespace

QImage PresetPictureProvider::reduced(const QImage &picture, const QSize &shown)
{
    if (picture.isNull() || shown.isEmpty())
        return QImage();
    // Averaging happens on premultiplied colours, so that transparent pixels
    // add no colour; each pixel is premultiplied as it is read, not the whole
    // picture at once.
    const QImage src = picture.format() == QImage::Format_ARGB32
            || picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32
            ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const bool premultiplied = src.format() != QImage::Format_ARGB32;
    const int sw = src.width(), sh = src.height();
    const int dw = shown.width(), dh = shown.height();
    const QVector<Span> xs = spans(dw, sw);
    const QVector<Span> ys = spans(dh, sh);

    QImage out(shown, QImage::Format_ARGB32_Premultiplied);
    // Per shown row: the sums of its columns (four channels each), weighted
    // across and then down; a row's weights add up to sw * sh.
    QVector<quint64> rowSums(dw * 4);
    QVector<quint64> lineSums(dw * 4);
    const quint64 total = quint64(sw) * quint64(sh);
    for (int j = 0; j < dh; ++j) {
        rowSums.fill(0);
        const Span &down = ys[j];
        for (int k = 0; k < down.weights.size(); ++k) {
            const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(down.first + k));
            lineSums.fill(0);
            for (int i = 0; i < dw; ++i) {
                const Span &across = xs[i];
                quint64 *sum = lineSums.data() + 4 * i;
                for (int m = 0; m < across.weights.size(); ++m) {
                    const QRgb v = line[across.first + m];
                    const QRgb p = premultiplied ? v : qPremultiply(v);
                    const quint64 w = quint64(across.weights[m]);
                    sum[0] += w * qAlpha(p);
                    sum[1] += w * qRed(p);
                    sum[2] += w * qGreen(p);
                    sum[3] += w * qBlue(p);
                }
            }
            const quint64 w = quint64(down.weights[k]);
            for (int c = 0; c < dw * 4; ++c)
                rowSums[c] += w * lineSums[c];
        }
        QRgb *outLine = reinterpret_cast<QRgb *>(out.scanLine(j));
        for (int i = 0; i < dw; ++i) {
            const quint64 *sum = rowSums.constData() + 4 * i;
            auto mean = [total](quint64 s) { return int((s + total / 2) / total); };
            outLine[i] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
    return out;
}

void addPresetPictures(QQmlEngine *engine)
{
    // The engine owns the provider.
    engine->addImageProvider(PresetPictureProvider::providerName(), new PresetPictureProvider);
}
