#ifndef SPCONTROL_H
#define SPCONTROL_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QThread;
class SpWorker;

// The serial link to one device: opens the port through an SpWorker on a
// thread of its own, frames each command with the link's sequence number,
// waits 400 ms for the reply and reports the outcome. One request at a time;
// a new request gives up the one still waiting, which then reports nothing.
class SpControl : public QObject
{
    Q_OBJECT
public:
    explicit SpControl(QObject *parent = nullptr);
    ~SpControl() override;

signals:
    void controlReadySend(QString);
    void openSpFailed();
    void missDevice();
    void getAck();
    void sendVersionSig();
    void versionFail();
    void versionSuccess(QString verInfo);
    void sendReadBackSig(int);
    void readBackFail();
    void readBackSuccess(QString readBackInfo);

public slots:
    bool openSerialPort(QString com);
    void closeSerialPort();
    void sendCmd(QString cmd);
    QString frameing(QString cmd);
    void disconnectAll();
    void recvAck(QByteArray ack);
    void recvTimeOut();
    void noReadBack();
    void readBack(int mode);
    void saveReadBackInfo(QByteArray readBackInfo);
    void noVersion();
    void sendVersion();
    void saveVersion(QByteArray ver);
    void setBorder(int borderEn);
    void setResolution(int reso);
    void playScence();
    void stopScence();
    void playTime(QString time);
    void anyFourSplit(int scenceFlag, double disp_w, double disp_h, QString coord, int border);
    void anyFourSplit9ch(int scenceFlag, double disp_w, double disp_h, QString coord, int border);
    void saveE2prom(QString chx_xy, int scenceFlag);
    void saveE2prom9ch(QString chx_xy, int scenceFlag);

private:
    enum class Request { None, Command, ReadBack, Version };

    void startRequest(Request kind, const QString &cmd);
    void sendStoreScence(const QString &cmd);
    void givePairUp();
    void makeIdlePair();

    QThread *spThread = nullptr;
    SpWorker *spWorker = nullptr;
    QTimer ackTimer;
    int seqNum = 0;
    QString readBackBuf;
    QString versionBuf;
    // The request whose handlers are connected; a reply already queued when a
    // request ended or was given up is dropped instead of judged twice.
    Request pending = Request::None;
};

#endif // SPCONTROL_H
