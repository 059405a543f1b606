#include "readbackledger.h"

#include <QtTest>

// Each case is a timeline of one device's read-back traffic: "s2@2100" is a
// copy of request 2 leaving at 2100 ms, "r2@2700" a reply arriving at
// 2700 ms while request 2 waits ("r0@..." while none does). The verdicts
// of the replies are compared in order: O(wn), E(arlier), U(nasked).
class tst_ReadBackLedger : public QObject
{
    Q_OBJECT
private slots:
    void timelines_data();
    void timelines();
    void boundedPerDevice();
};

void tst_ReadBackLedger::timelines_data()
{
    QTest::addColumn<int>("lateness");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("verdicts");

    // Scene requests 1500 ms apart, copies at 600, 900 and 1200 ms of each;
    // a request ends with the first reply it takes.
    QTest::newRow("prompt device")
        << 1200 << "s1@600 r1@601 s2@2100 r2@2101" << "OO";
    QTest::newRow("every copy answered 850 ms late")
        << 1200 << "s1@600 s1@900 s1@1200 r1@1450 r2@1750 r2@2050 s2@2100 s2@2400 s2@2700 r2@2950"
        << "OEEO";
    // One request at a time, 700 ms each: scene 1's third copy is answered
    // after scene 2's first copy left, and must not be taken for it.
    QTest::newRow("queue, 700 ms a request")
        << 1200 << "s1@600 s1@900 s1@1200 r1@1300 r2@2000 s2@2100 s2@2400 s2@2700 r2@2700" << "OEE";
    QTest::newRow("queue, 450 ms a request")
        << 1200 << "s1@600 s1@900 s1@1200 r1@1050 r2@1500 r2@1950 s2@2100 r2@2550" << "OEEO";
    QTest::newRow("queue, 550 ms a request")
        << 1200 << "s1@600 s1@900 s1@1200 r1@1150 r2@1700 s2@2100 r2@2250 r2@2800" << "OEEO";
    // Only a request's second copy is answered: the first copy's place is
    // taken by the reply, the second waits for nothing until it has had its time.
    QTest::newRow("only the second copy answered")
        << 1200 << "s1@600 s1@900 r1@901 s2@2100 s2@2400 r2@2401 s3@3600 s3@3900 r3@3901" << "OOO";
    // Serial: one request a scene, 400 ms; scene 2's answer comes 1150 ms
    // late, 100 ms into the next Read's first request.
    QTest::newRow("one answer 1150 ms late, read again")
        << 1500 << "s1@0 r1@300 s2@1500 s3@2550 r3@2650 r3@2850" << "OEO";
    QTest::newRow("late answer between requests")
        << 1500 << "s1@0 s2@1500 r0@2650 s3@2700 r3@3000" << "EO";
    QTest::newRow("reply before any request")
        << 1200 << "r1@100 s1@600 r1@700" << "UO";
    QTest::newRow("unanswered copies have their time")
        << 1200 << "s1@600 s1@900 s1@1200 s2@2100 r2@2300 s3@3600 r3@3700" << "EO";
}

void tst_ReadBackLedger::timelines()
{
    QFETCH(int, lateness);
    QFETCH(QString, events);
    QFETCH(QString, verdicts);

    ReadBackLedger ledger(lateness);
    const QString device = QStringLiteral("192.168.1.20");
    QString got;
    for (const QString &e : events.split(QLatin1Char(' '))) {
        const int at = e.indexOf(QLatin1Char('@'));
        const quint32 request = e.mid(1, at - 1).toUInt();
        const qint64 ms = e.mid(at + 1).toLongLong();
        if (e.startsWith(QLatin1Char('s'))) {
            ledger.requestSent(device, request, ms);
            continue;
        }
        switch (ledger.replyArrived(device, request, ms)) {
        case ReadBackLedger::Reply::Own: got += QLatin1Char('O'); break;
        case ReadBackLedger::Reply::Earlier: got += QLatin1Char('E'); break;
        case ReadBackLedger::Reply::Unasked: got += QLatin1Char('U'); break;
        }
    }
    QCOMPARE(got, verdicts);
}

void tst_ReadBackLedger::boundedPerDevice()
{
    ReadBackLedger ledger(1200);
    const QString a = QStringLiteral("10.0.0.2");
    const QString b = QStringLiteral("10.0.0.3");
    for (int i = 0; i < 1000; ++i)
        ledger.requestSent(a, 1, i);
    QVERIFY(ledger.awaited(a, 1000) <= 64);
    // Another device's copies are its own.
    QCOMPARE(ledger.replyArrived(b, 2, 1000), ReadBackLedger::Reply::Unasked);
    ledger.requestSent(b, 2, 1000);
    QVERIFY(!ledger.earlierAwaited(b, 2, 1001));
    QVERIFY(ledger.earlierAwaited(a, 2, 1001));
    QCOMPARE(ledger.replyArrived(b, 2, 1001), ReadBackLedger::Reply::Own);
    // Long after the last copy and reply, nothing awaits.
    QCOMPARE(ledger.awaited(a, 5000), 0);
}

QTEST_APPLESS_MAIN(tst_ReadBackLedger)
#include "tst_readbackledger.moc"
