/*
 * Starts the interface. It sets rendering defaults, then returns 0 at once when the same
 * executable already runs in this session. Otherwise it registers the C++ types under their QML
 * import names, loads main.qml into a view that resizes its root item, and runs the event loop. A
 * quit from QML ends that loop.
 */
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#include "mainview.h"
#include "singleinstance.h"
#include "sqlitedb.h"
#include "spcontrol.h"
#include "timerctrl.h"
#include "udpcontrol.h"
#include "walltimer.h"

int main(int argc, char *argv[])
{
    // Must come before the application object, which is why it runs first.
    setRenderingDefaults();
    QGuiApplication app(argc, argv);
    // The QML file dialog and settings want these; they name no window text.
    QGuiApplication::setOrganizationName(QStringLiteral("Quorbalent"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("quorbalent.com"));

    SingleInstance instance(QCoreApplication::applicationFilePath());
    if (instance.isRunning())
        return 0;

    // QML creates its own instances through imports such as "import user.UdpControl 1.0".
    qmlRegisterType<UdpControl>("user.UdpControl", 1, 0, "UdpControl");
    qmlRegisterType<SpControl>("user.SpControl", 1, 0, "SpControl");
    qmlRegisterType<TimerCtrl>("user.TimerCtrl", 1, 0, "TimerCtrl");
    qmlRegisterType<SqliteDb>("user.SqliteDb", 1, 0, "SqliteDb");
    qmlRegisterType<WallTimer>("user.WallTimer", 1, 0, "WallTimer");

    QQuickView view;
    setUpMainView(&view, &app);

    // Published for completeness; the interface makes and uses its own instances.
    view.rootContext()->setContextProperty(QStringLiteral("UdpControl"), new UdpControl);
    view.rootContext()->setContextProperty(QStringLiteral("SpControl"), new SpControl);
    view.rootContext()->setContextProperty(QStringLiteral("TimerCtrl"), new TimerCtrl);
    view.rootContext()->setContextProperty(QStringLiteral("SqliteDb"), new SqliteDb);

    view.setSource(QUrl(QStringLiteral("qrc:///main.qml")));
    view.show();
    return app.exec();
}
