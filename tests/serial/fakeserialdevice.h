#ifndef FAKESERIALDEVICE_H
#define FAKESERIALDEVICE_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QSerialPort;

// A device at the far end of a socat pseudo-terminal pair. The program under
// test opens the near end by its bare name below folder(); the test reads what
// was written there and answers as the device would.
class FakeSerialDevice : public QObject
{
    Q_OBJECT
public:
    explicit FakeSerialDevice(QObject *parent = nullptr);
    ~FakeSerialDevice() override;

    bool start();   // starts socat and opens the device end; false when either fails
    void stop();    // closes the device end and ends socat (by its PID)
    // Ends socat (by its PID) while both ends are open, as a pulled adapter
    // would: the program's end hangs up. The device end is closed after.
    void endLink();

    QString folder() const { return dir.path(); }
    QString hostName() const { return hostLink; }   // bare name, below folder()

    // Everything received, and each received chunk with its arrival time (ms since start()).
    QByteArray received() const { return rx; }
    struct Chunk { qint64 atMs; QByteArray bytes; };
    QList<Chunk> chunks() const { return rxChunks; }
    void clearReceived();

    // Waits, processing events, until at least count bytes have been received.
    bool waitForReceived(int count, int timeoutMs = 2000);

    void write(const QByteArray &bytes);

    // Answers what it receives from now on, as a device that takes its time:
    // for each chunk, answer(chunk) gives the bytes to send back (none when
    // empty) and how many ms after the chunk's arrival they go out. The
    // answers are written from this object's thread; null stops answering.
    struct Answer { int afterMs; QByteArray bytes; };
    using Answerer = std::function<Answer(const QByteArray &chunk)>;
    void answerEach(Answerer answer);
    // A device that works through its requests one at a time: an answer's
    // delay counts from the moment the previous answer went out when that is
    // later than the chunk's arrival. Answers so far keep their times.
    void setInTurn(bool inTurn) { oneAtATime = inTurn; }
    // Each answer with the time it went out (ms since start()).
    QList<Chunk> answers() const { return sent; }
    qint64 elapsedMs() const { return clock.elapsed(); }

signals:
    void bytesReceived();

private slots:
    void onReadyRead();

private:
    QTemporaryDir dir;
    QProcess socat;
    QSerialPort *devicePort = nullptr;
    QString hostLink;
    QString deviceLink;
    QByteArray rx;
    QList<Chunk> rxChunks;
    QList<Chunk> sent;
    Answerer answerer;
    bool oneAtATime = false;
    qint64 busyUntilMs = 0;
    QElapsedTimer clock;
};

#endif // FAKESERIALDEVICE_H
