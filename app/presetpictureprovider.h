#ifndef PRESETPICTUREPROVIDER_H
#define PRESETPICTUREPROVIDER_H

#include <QQuickImageProvider>

// The preset buttons' pictures, decoded once and reduced to the size they are
// shown at, so that only the small picture stays in memory. The reduction is
// by area: each shown pixel is the average of the picture pixels it covers,
// those at its edges by the part of them it covers. Sampling instead (as the
// scene graph does when it draws the whole picture into a small button)
// drops the figures' thin strokes at a reduction of more than ten times.
//
// The id is the picture's path in the resource set, e.g. "images/1.png".
class PresetPictureProvider : public QQuickImageProvider
{
public:
    // The name the interface's documents use, as in "image://preset/images/1.png".
    static QString providerName();

    PresetPictureProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // `picture` reduced to `shown` by area, as described above.
    static QImage reduced(const QImage &picture, const QSize &shown);
};

class QQmlEngine;
// Makes the provider known to an engine that loads the interface.
void addPresetPictures(QQmlEngine *engine);

#endif // PRESETPICTUREPROVIDER_H
