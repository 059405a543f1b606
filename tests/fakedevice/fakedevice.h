#ifndef FAKEDEVICE_H
#define FAKEDEVICE_H

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>

class QUdpSocket;

// A video layout processor as the link tests see it: it binds its own
// address at the command port 8234 and the configuration port 1500, records
// every datagram it receives with the time it came, and answers command
// frames as its mode says. It is written from the device protocol, not from
// the host code, and shares none of it (its CRC is its own).
//
// A device may live on the test's thread or on a thread of its own
// (FakeDeviceGroup); its accessors may be called from any thread.
//
// It keeps what it is told like a device does: a scene stored with "a5" (4
// or 9 windows, both resolutions) and the output resolution set with "a7";
// "a6" is answered with the read-back reply of that scene in the current
// resolution, "ff" with its version text. The mode shapes these answers too
// (silent, late, wrong CRC, split).
//
// Extending it: replies to further commands
// go into commandReply(), keyed by the command code; replies on port 1500
// (search, network configuration) go into configReply(). Both return the
// datagrams to send back; the mode decides only what plain commands get.
//
// On port 1500 it also listens to broadcasts (a socket bound to
// 255.255.255.255, shared by every fake device in the namespace) and answers
// from its own address: a search request with a search reply carrying its MAC
// and address, a network configuration datagram for its MAC with the echo
// (or nothing, or a wrong echo).
class FakeDevice : public QObject
{
    Q_OBJECT
public:
    static const quint16 CommandPort = 8234;
    static const quint16 ConfigPort = 1500;

    enum Mode {
        Acknowledge,      // accept every valid frame at once
        Silent,           // record, never answer
        Reject,           // answer every valid frame with the rejecting reply
        AcknowledgeNth,   // accept only the n-th copy of a frame (modeArg = n)
        WrongCrc,         // accepting reply with one CRC bit flipped
        WrongSequence,    // accepting reply carrying the frame's own number, not +1
        Late,             // accepting reply modeArg ms after the frame
        Split,            // every reply in two halves (an acknowledgement: 2 bytes, then 3),
                          // modeArg ms after the frame
        Queue,            // one frame at a time, modeArg ms each: a frame is answered modeArg ms
                          // after the previous answer or after it came, whichever is later
    };
    Q_ENUM(Mode)

    // How a network configuration datagram for this device's MAC is answered.
    enum ConfigAnswer {
        EchoConfig,   // the datagram itself
        NoEcho,       // nothing
        WrongEcho,    // the datagram with its last byte changed
    };
    Q_ENUM(ConfigAnswer)

    struct Frame {
        qint64 atMs;          // clockMs() when it arrived (the kernel's arrival time where it keeps one)
        quint16 port;         // the device port it arrived at
        QHostAddress from;
        quint16 fromPort;
        QByteArray bytes;
        bool broadcast = false;   // came in on the broadcast socket
        QString hex() const { return QString::fromLatin1(bytes.toHex()); }
    };

    explicit FakeDevice(const QString &ip, QObject *parent = nullptr);
    ~FakeDevice() override;

    QString ip() const { return address.toString(); }

    // Binds both ports; false when either bind fails.
    Q_INVOKABLE bool start();

    void setMode(Mode mode, int modeArg = 0);
    Mode mode() const;
    // In Split mode, each half of a reply follows the one before this many
    // ms later (default 0: all at once).
    void setSplitGap(int ms);

    // Six bytes; by default 02 00 followed by the four octets of the address.
    void setMac(const QByteArray &mac);
    QByteArray mac() const;
    // Size of the answer to a search request: 35 is a proper search reply,
    // other sizes pad or cut it, 0 answers nothing.
    void setSearchReplySize(int size);
    // A search request is answered only from its fromCopy-th copy on
    // (counted in the frames received), delayMs after it came.
    void setSearchAnswer(int fromCopy, int delayMs);
    void setConfigAnswer(ConfigAnswer answer);
    // The next read-back request of scene (every copy of that one frame) is
    // answered delayMs after each copy came, in place of what the mode says
    // (in Queue mode it takes delayMs instead of modeArg); later requests
    // are answered as the mode says. Scene 0 ends it.
    void setLateReadBack(int scene, int delayMs);

    // The 40-byte search request and this device's reply to it.
    static QByteArray searchRequest();
    QByteArray searchReply() const;

    QList<Frame> frames() const;
    // Frames received at one port.
    QList<Frame> frames(quint16 port) const;
    int frameCount(quint16 port) const;
    void clearFrames();

    // Sends an arbitrary datagram from one of the device's ports (a reply
    // from the wrong device, a stray frame), thread-safe.
    void sendFrom(quint16 port, const QHostAddress &to, quint16 toPort, const QByteArray &bytes);

    // Milliseconds on one monotonic clock shared by devices and tests.
    static qint64 clockMs();
    // CRC-16/CCITT-FALSE of raw bytes.
    static quint16 crc16(const QByteArray &bytes);
    // The five-byte reply to the frame with sequence number seq.
    static QByteArray ackFor(int seq, bool accepted);
    // Sequence number of a command frame, -1 when the bytes are no valid frame.
    static int frameSeq(const QByteArray &frame);
    // The read-back reply of a scene: corners holds x1, y1, x2, y2 of each
    // of its 4 or 9 windows.
    static QByteArray readBackFrame(const QVector<quint16> &corners, int resolution);

    // The datagrams "ff" is answered with (default: one, "V1.0").
    void setVersionReply(const QList<QByteArray> &datagrams);
    // Corners of a stored scene in the current resolution; empty when the
    // scene was never stored.
    QVector<quint16> storedCorners(int scene) const;
    int resolution() const;

signals:
    // Emitted on the device's thread for every datagram received.
    void frameReceived(quint16 port, QByteArray bytes);

protected:
    // Datagrams to answer a valid command frame with (code = byte 1).
    virtual QList<QByteArray> commandReply(const QByteArray &frame, int copy);
    // Datagrams to answer a datagram on the configuration port with.
    virtual QList<QByteArray> configReply(const QByteArray &datagram);

private slots:
    void readCommand();
    void readConfig();
    void readBroadcast();
    void doSend(quint16 port, QHostAddress to, quint16 toPort, QByteArray bytes);

private:
    QUdpSocket *socketFor(quint16 port) const;
    void reply(quint16 port, const QHostAddress &to, quint16 toPort, const QList<QByteArray> &datagrams,
               int delayMs);
    QList<Frame> readAll(QUdpSocket *socket, quint16 port);
    void answerConfig(const Frame &f);
    void keep(const QByteArray &frame);
    QVector<quint16> cornersLocked(int scene) const;

    QHostAddress address;
    QUdpSocket *cmdSocket = nullptr;
    QUdpSocket *cfgSocket = nullptr;
    QUdpSocket *bcastSocket = nullptr;

    mutable QMutex lock;
    Mode currentMode = Acknowledge;
    int modeArg = 0;
    int splitGapMs = 0;
    QList<Frame> received;
    QByteArray deviceMac;
    int searchReplySize = 35;
    int searchFromCopy = 1;
    int searchDelayMs = 0;
    ConfigAnswer configAnswer = EchoConfig;
    int lateScene = 0;
    int lateSceneMs = 0;
    QByteArray lateFrame;       // the request chosen, once it came
    qint64 queueFreeAtMs = 0;   // Queue: when the device has answered all it took
    // Scene 1..4 -> the window items of "a5" (x1, y1, x2, y2, 8 bytes each),
    // all windows for 1280 x 720 first, then for 1920 x 1080.
    QMap<int, QList<QByteArray>> scenes;
    int currentResolution = 0;
    QList<QByteArray> versionReply{QByteArrayLiteral("V1.0")};
};

// Many fake devices on one thread of their own, so that their work does not
// load the thread under test. Addresses first, first + 1, ...
class FakeDeviceGroup
{
public:
    FakeDeviceGroup();
    ~FakeDeviceGroup();

    // Creates and binds count devices from the dotted address first upwards;
    // false when any bind fails.
    bool start(const QString &first, int count, FakeDevice::Mode mode = FakeDevice::Acknowledge,
               int modeArg = 0);
    int size() const { return devices.size(); }
    FakeDevice *at(int i) const { return devices.at(i); }

private:
    QThread thread;
    QList<FakeDevice *> devices;
};

#endif // FAKEDEVICE_H
