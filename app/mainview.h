#ifndef MAINVIEW_H
#define MAINVIEW_H

class QGuiApplication;
class QQuickView;

// Title, size limits, quit wiring and resize mode of the one window.
void setUpMainView(QQuickView *view, QGuiApplication *app);

#endif // MAINVIEW_H
