#ifndef WINDOWCONVERSION_H
#define WINDOWCONVERSION_H

#include <QString>

// Converts windows from preview pixels to output pixels. The preview has a
// 4-pixel margin on every side; the area inside it stands for the whole
// output picture. Every window is converted for 1280 x 720 and again for
// 1920 x 1080, clamped to the picture, made even and written as 16 hex digits
// (x1, y1, x2, y2 with wordToHex). Pure; keeps no state.

// WindowHexList of the first 4 windows of coord ("x,y,w,h,x,y,w,h,...",
// further fields ignored): 8 items joined by ",", the 4 windows for 1280 x 720
// first, then for 1920 x 1080. A missing or non-numeric field counts as 0.
// border has no effect on the result.
QString coordsToHex4ch(double disp_w, double disp_h, const QString &coord, int border);

// The same for 9 windows: 18 items.
QString coordsToHex9ch(double disp_w, double disp_h, const QString &coord, int border);

// One window as 16 hex digits. resolutionFlag 0 selects 1280 x 720, any
// other value 1920 x 1080; sx, sy are the scale factors of the pass.
QString encodeWindow(int resolutionFlag, double sx, double sy,
                     double x, double y, double w, double h);

#endif // WINDOWCONVERSION_H
