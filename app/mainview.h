#ifndef MAINVIEW_H
#define MAINVIEW_H

class QGuiApplication;
class QQuickView;

// Scene graph settings for the window, made before the application object
// exists. Each leaves what the window shows unchanged; a value already in
// the environment is kept.
void setRenderingDefaults();

// Title, size limits, quit wiring and resize mode of the one window.
void setUpMainView(QQuickView *view, QGuiApplication *app);

#endif // MAINVIEW_H
