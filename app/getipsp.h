#ifndef GETIPSP_H
#define GETIPSP_H

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class HostEnumeration;

// Computes the host address list and the serial port list and emits each
// only when it changed and is not empty. Lives on TimerCtrl's worker thread.
class GetIpSp : public QObject
{
    Q_OBJECT
public:
    explicit GetIpSp(QObject *parent = nullptr);
    ~GetIpSp() override;

    // Replaces the system's lists (tests); call before the first list.
    void setEnumeration(QSharedPointer<HostEnumeration> enumeration);

    // The listed addresses, each followed by ",".
    static QString hostIpListText(const QStringList &addressTexts);
    // The port names, each followed by ",".
    static QString comNameListText(const QStringList &portNames);

signals:
    void spChanged(QString comNames);
    void ipChanged(QString hostIpList);

public slots:
    void getIp();
    void getSp();

private:
    QString lastComNames;
    QString lastHostIpList;
    QSharedPointer<HostEnumeration> m_enumeration;
};

#endif // GETIPSP_H
