// The application killed part way through a search of 200 devices, as a
// crash or a pulled plug would end it: the store file opens afterwards, the
// devices stored before the kill are there, each once, and the next start
// shows them.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

#include "appprocess.h"
#include "desktop.h"
#include "fakedeviceprocess.h"
#include "pixels.h"
#include "windowlayout.h"

using namespace WindowLayout;

namespace {

const int Devices = 200;

// Runs a select on a read-only connection of its own; each row's fields
// joined by ",", or "error" when the file cannot be read.
QStringList selectRows(const QString &file, const QString &sql)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=50"));
        if (!db.open()) {
            rows << QStringLiteral("error");
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                rows << QStringLiteral("error");
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < 3 && q.value(i).isValid(); ++i)
                    fields << q.value(i).toString();
                rows << fields.join(QLatin1Char(','));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return rows;
}

} // namespace

class TstE2eSearchKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedPartWay();

private:
    bool startApp();

    Desktop desk;
    AppProcess *app = nullptr;
    FakeDeviceProcess devices;
    QTemporaryDir work;
};

void TstE2eSearchKill::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("QUOR_DEVNS"))
        QFAIL("run through netns-pair: no device namespace");
    QVERIFY(work.isValid());
    QDir().mkpath(QStringLiteral(SHOT_DIR));
    QDir(work.path()).mkdir(QStringLiteral("app"));
    QVERIFY2(devices.start(QStringLiteral(FAKEDEVICE_PROGRAM), Devices, work.filePath(QStringLiteral("devices.rec"))),
             "the fake devices did not come up");
    QVERIFY2(desk.start(), "no virtual display");
}

void TstE2eSearchKill::cleanupTestCase()
{
    if (app)
        app->stop();
    delete app;
    devices.stop();
    desk.stop();
}

bool TstE2eSearchKill::startApp()
{
    delete app;
    app = new AppProcess;
    app->setDisplay(desk.display());
    app->setWorkingDirectory(work.filePath(QStringLiteral("app")));
    return app->start(QStringLiteral(APP_EXECUTABLE))
        && desk.waitForWindow(QStringLiteral("Quorbalent Control Software(V0109)"))
        && app->waitForLine(QRegularExpression(QStringLiteral(": init$")), 15000)
        && desk.waitForDrawn(controlColumn());
}

void TstE2eSearchKill::killedPartWay()
{
    QVERIFY2(startApp(), "the window did not come up");
    const QString file = work.filePath(QStringLiteral("app/device_db"));
    // The only adapter in the host namespace is the veth end: choose it.
    QVERIFY(desk.click(networkTab()));
    const QRect entry(adapterEntry(0) - QPoint(30, 6), QSize(60, 12));
    const QImage closed = desk.grab();
    QVERIFY(desk.click(adapterCombo()));
    QVERIFY2(!desk.waitForChange(closed, entry, 10000).isNull(), "the adapter list did not open");
    QVERIFY(desk.click(adapterEntry(0)));
    QVERIFY2(!desk.waitForShot([&](const QImage &i) { return Desktop::sameArea(i, closed, entry); }, 10000).isNull(),
             "the adapter list did not close");

    // Killed as soon as the file holds the first devices, well before the
    // search's 840 ms are over.
    QElapsedTimer sinceClick;
    QVERIFY(desk.click(searchButton()));
    sinceClick.start();
    int seen = 0;
    while (sinceClick.elapsed() < 5000) {
        const QStringList rows = selectRows(file, QStringLiteral("select count(*) from device"));
        seen = rows.size() == 1 ? rows.first().toInt() : 0;
        if (seen > 0)
            break;
        QTest::qWait(2);
    }
    QVERIFY2(seen > 0, "no device reached the file");
    QCOMPARE(::kill(pid_t(app->pid()), SIGKILL), 0);
    const qint64 killedAt = sinceClick.elapsed();
    QVERIFY(app->waitForExit(5000));
    // Part way: before the search's second request (400 ms after its first)
    // had gone out, as the first device's record shows.
    QTest::qWait(600);
    QFile record(work.filePath(QStringLiteral("devices.rec")));
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray firstDevice = FakeDeviceProcess::deviceAddress(0).toLatin1();
    int requests = 0;
    for (const QByteArray &line : record.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        requests += f.size() == 4 && f.at(1) == firstDevice && f.at(2) == "1500"
                    && f.at(3) == QByteArray("30313233343536373839").repeated(4);
    }
    QVERIFY2(requests == 1, qPrintable(QStringLiteral("killed after %1 search requests").arg(requests)));

    QCOMPARE(selectRows(file, QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
    const QStringList stored = selectRows(file, QStringLiteral("select name, mac from device order by rowid"));
    qInfo("killed %lld ms after the click with %d devices seen in the file: %d of %d stored", killedAt, seen,
          int(stored.size()), Devices);
    QVERIFY(stored.size() >= seen);
    QVERIFY(stored.size() <= Devices);
    QSet<QString> names, macs;
    for (const QString &row : stored) {
        const QStringList f = row.split(QLatin1Char(','));
        QCOMPARE(f.size(), 2);
        QVERIFY2(!names.contains(f.at(0)) && !macs.contains(f.at(1)), qPrintable(row));
        names << f.at(0);
        macs << f.at(1);
    }
    for (int n = 1; n <= stored.size(); ++n)
        QVERIFY2(names.contains(QStringLiteral("Dev%1").arg(n)), qPrintable(QStringLiteral("Dev%1").arg(n)));

    // The next start shows the stored devices: the first rows with their lamps.
    QVERIFY2(startApp(), "the window did not come up again");
    const int shown = qMin(2, int(stored.size()));
    const QImage img = desk.waitForShot([shown](const QImage &i) {
        for (int r = 0; r < shown; ++r) {
            if (!Pixels::contains(i, rowState(r), Pixels::standbyLamp))
                return false;
        }
        return true;
    }, 10000, QStringLiteral(SHOT_DIR "/searchkill-restart.png"));
    QVERIFY2(!img.isNull(), "the stored devices are not shown");
    QCOMPARE(selectRows(file, QStringLiteral("select name, mac from device order by rowid")), stored);
}

QTEST_GUILESS_MAIN(TstE2eSearchKill)
#include "tst_e2e_searchkill.moc"
