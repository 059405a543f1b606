#ifndef DESKTOP_H
#define DESKTOP_H

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A virtual X display (Xvfb, no window manager: top-level windows sit at
// 0, 0) and the pointer and keyboard of a person in front of it (xdotool).
// Everything it starts it ends again by PID.
class Desktop
{
public:
    Desktop();
    ~Desktop();

    // Starts Xvfb on a free display; false when it does not come up in time.
    bool start(const QSize &screen = QSize(1280, 1024));
    void stop();
    QString display() const { return m_display; }

    // Waits until a top-level window whose title contains title is mapped.
    bool waitForWindow(const QString &title, int timeoutMs = 15000);
    // Waits until no such window is mapped any more.
    bool waitForWindowGone(const QString &title, int timeoutMs = 5000);

    // Resizes the first mapped top-level window whose title contains title.
    bool resizeWindow(const QString &title, const QSize &size);
    // Where that window lies on the screen; null when there is none.
    QRect windowGeometry(const QString &title);

    bool moveTo(const QPoint &p);
    bool click(const QPoint &p, int button = 1);
    bool doubleClick(const QPoint &p);
    // Press at from, move there in steps stepMs apart, release at to; with
    // stepMs 0 the moves and the release follow each other at once.
    bool drag(const QPoint &from, const QPoint &to, int steps = 10, int stepMs = 20);
    bool key(const QString &keysym);   // e.g. "Down", "Return", "ctrl+a"
    bool type(const QString &text);

    // The whole screen; saved as PNG too when path is given.
    QImage grab(const QString &path = QString());
    // Takes screenshots, events running in between, until test passes on
    // one (returned) or timeoutMs has passed (a null image; the last shot
    // stays at path). A screenshot after an input shows what the window
    // drew once it had that input, not the frame of before.
    QImage waitForShot(const std::function<bool(const QImage &)> &test, int timeoutMs,
                       const QString &path = QString());
    // The first screenshot on which area looks other than on before, and as
    // on the shot before it: the change is drawn whole. A popup, a menu, a
    // switched tab. Null when none comes within timeoutMs.
    QImage waitForChange(const QImage &before, const QRect &area, int timeoutMs,
                         const QString &path = QString());
    // Waits until the colour most pixels in area have is light: the window
    // has drawn its face there over the black screen.
    bool waitForDrawn(const QRect &area, int timeoutMs = 15000);
    static bool sameArea(const QImage &a, const QImage &b, const QRect &area);

    // Runs an X client against this display and waits for it (bounded).
    bool run(const QString &program, const QStringList &args, int timeoutMs = 10000,
             QByteArray *out = nullptr);

private:
    bool xdotool(const QStringList &args);

    QProcess m_xvfb;
    QTemporaryDir m_dir;
    QString m_display;
};

#endif // DESKTOP_H
