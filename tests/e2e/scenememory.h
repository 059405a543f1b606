#ifndef SCENEMEMORY_H
#define SCENEMEMORY_H

#include <QByteArray>
#include <QList>
#include <QMap>

// What a device keeps of the scenes it is told: each scene's windows for
// both output resolutions, and the output resolution it runs at. Written
// from the device protocol; the host code plays no part in it.
class SceneMemory
{
public:
    // Store-scene operands: numbered windows of 9 bytes each (all of
    // 1280 x 720, then all of 1920 x 1080), then the scene byte. False when
    // they are not 8 or 18 windows.
    bool store(const QByteArray &operands);
    void setResolution(int code) { resolution = code; }

    // The read-back reply for a scene: the windows of the resolution the
    // device runs at; a scene never stored reports windows of zero size.
    QByteArray readBackFrame(int scene) const;

    // Length of the command frame that begins bytes, -1 while it cannot
    // tell yet (too few bytes), 0 when bytes begin no frame.
    static int frameLength(const QByteArray &bytes);
    static quint16 crc16(const QByteArray &bytes);

private:
    struct Window { quint16 x1, y1, x2, y2; };
    QMap<int, QList<Window>> scenes720, scenes1080;
    int windowCount = 4;
    int resolution = 3;
};

#endif // SCENEMEMORY_H
