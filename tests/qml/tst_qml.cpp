#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "devicerig.h"
#include "portname.h"
#include "presetpictureprovider.h"
#include "sqlitedb.h"
#include "spcontrol.h"
#include "timerctrl.h"
#include "udpcontrol.h"
#include "walltimer.h"

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        QGuiApplication::setOrganizationName(QStringLiteral("Quorbalent"));
        QGuiApplication::setOrganizationDomain(QStringLiteral("quorbalent.com"));
        // The store writes "device_db" into the working directory: keep each
        // run's file apart from the source tree and from other runs.
        if (m_workDir.isValid())
            QDir::setCurrent(m_workDir.path());
        // A pseudo-terminal pair made for the run stands in for the ports.
        const QString portDir = qEnvironmentVariable("QUOR_QML_PORT_DIR");
        if (!portDir.isEmpty())
            setPortDeviceFolder(portDir);
    }

    // Whether the shared library of this file name (e.g. "libQt5Widgets.so")
    // is mapped into the process, that is, has been loaded (Linux only).
    Q_INVOKABLE bool libraryLoaded(const QString &fileName) const
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return false;
        return maps.readAll().contains('/' + fileName.toUtf8());
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Lets a test watch the engine's quit request (Qt.quit()).
        engine->rootContext()->setContextProperty(QStringLiteral("testEngine"), engine);
        addPresetPictures(engine);
        // Lets a test see which libraries the process has loaded.
        engine->rootContext()->setContextProperty(QStringLiteral("testProcess"), this);
        qmlRegisterType<UdpControl>("user.UdpControl", 1, 0, "UdpControl");
        qmlRegisterType<SpControl>("user.SpControl", 1, 0, "SpControl");
        qmlRegisterType<TimerCtrl>("user.TimerCtrl", 1, 0, "TimerCtrl");
        qmlRegisterType<SqliteDb>("user.SqliteDb", 1, 0, "SqliteDb");
        qmlRegisterType<WallTimer>("user.WallTimer", 1, 0, "WallTimer");
        // Tests only: the devices the interface talks to.
        qmlRegisterType<DeviceRig>("quor.test", 1, 0, "DeviceRig");
    }

private:
    QTemporaryDir m_workDir;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml, Setup)

#include "tst_qml.moc"
