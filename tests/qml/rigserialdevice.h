#ifndef RIGSERIALDEVICE_H
#define RIGSERIALDEVICE_H

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class FakeSerialDevice;
class QObject;

// The device at the far end of the rig's pseudo-terminal, reading and
// answering on a thread of its own: a real device answers whatever the
// window's thread is doing. It answers 30 ms after the last byte of a frame
// (or later, as set), as its mode says ("ack", "reject", "silent"), with the
// read-back frame of a scene or the version text when it has one.
class RigSerialDevice
{
public:
    RigSerialDevice() = default;
    ~RigSerialDevice();
    RigSerialDevice(const RigSerialDevice &) = delete;
    RigSerialDevice &operator=(const RigSerialDevice &) = delete;

    // Starts socat and opens the device end on the device's thread.
    bool start();
    // Ends socat while the program's end is open, as a pulled adapter would.
    void endLink();

    // Fixed once start() has returned.
    QString folder() const { return portFolder; }
    QString hostName() const { return portName; }

    void setMode(const QString &mode);
    // Hex text of each frame received, oldest first; a frame shows here
    // once its answer is on the line.
    QStringList frames() const;
    void clearFrames();
    void setScene(int scene, const QByteArray &frame);
    void setVersion(const QByteArray &text);
    // Answers ms after the last byte of a frame instead of 30 ms.
    void setAnswerDelay(int ms);
    // The nth read-back request from now on (1 the next) is answered ms
    // after its last byte instead; 0 for none.
    void setLateReadBack(int nth, int ms);
    // Works through its frames one at a time: a frame's answer delay counts
    // from the moment the previous answer went out when that is later.
    void setInTurn(bool inTurn);
    // Each read-back request received and each read-back answer sent, in
    // order since clearFrames: "asked S at MS" and "answered S at MS", S
    // the scene, MS on the device's clock.
    QStringList readBackLog() const;

private:
    static constexpr int QuietMs = 30;

    // On the device's thread.
    bool open();
    void answer();

    QThread thread;
    // Lives on the thread; parent of the port and the quiet timer.
    QObject *context = nullptr;
    FakeSerialDevice *device = nullptr;
    QByteArray seen;
    QString portFolder;
    QString portName;

    mutable QMutex guard;
    QStringList rx;
    QString deviceMode = QStringLiteral("ack");
    QHash<int, QByteArray> scenes;
    QByteArray version;
    int answerDelayMs = QuietMs;
    int lateNth = 0;
    int lateMs = 0;
    int readBacksSeen = 0;
    bool inTurn = false;
    qint64 busyUntilMs = 0;
    QStringList readBacks;
};

#endif // RIGSERIALDEVICE_H
