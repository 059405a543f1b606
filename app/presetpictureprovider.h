#ifndef PRESETPICTUREPROVIDER_H
#define PRESETPICTUREPROVIDER_H

#include <QQuickImageProvider>

// The preset buttons' pictures, decoded once and reduced to the size they are
// shown at. The reduction samples each shown pixel at its centre between the
// four nearest picture pixels, as the scene graph does when it draws the
// whole picture into a small button, so the buttons look as they would with
// the full picture while only the small one stays in memory.
//
// The id is the picture's path in the resource set, e.g. "images/1.png".
class PresetPictureProvider : public QQuickImageProvider
{
public:
    // The name the interface's documents use, as in "image://preset/images/1.png".
    static QString providerName();

    PresetPictureProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // `picture` reduced to `shown`, sampled as described above.
    static QImage reduced(const QImage &picture, const QSize &shown);
};

class QQmlEngine;
// Makes the provider known to an engine that loads the interface.
void addPresetPictures(QQmlEngine *engine);

#endif // PRESETPICTUREPROVIDER_H
