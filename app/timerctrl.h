#ifndef TIMERCTRL_H
#define TIMERCTRL_H

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

class GetIpSp;
class HostEnumeration;
class QThread;

// Delivers the host address list (at once) and the serial port list (soon
// after, from the worker's thread) to the interface, then both every 2000 ms,
// each only when it changed; hides the database file once and opens the
// read-me document.
class TimerCtrl : public QObject
{
    Q_OBJECT
public:
    explicit TimerCtrl(QObject *parent = nullptr);
    // Lists taken from the given enumeration instead of the system's (tests).
    explicit TimerCtrl(QSharedPointer<HostEnumeration> enumeration, QObject *parent = nullptr);
    ~TimerCtrl() override;

    static constexpr int refreshInterval = 2000;
    static constexpr int hideDelay = 500;

signals:
    void updateIpTriggered(QString hostIpList);
    void updateSpTriggered(QString comNames);

public slots:
    void updateIpSpInit();
    bool openReadMe();
    void setAttrib();

private:
    QTimer ipSpTimer;
    GetIpSp *ipSpWorker;
    QThread *ipSpThread;
};

#endif // TIMERCTRL_H
