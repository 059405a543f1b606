#ifndef PINGIP_H
#define PINGIP_H

#include <QObject>

// Address-in-use test task.
class PingIp : public QObject
{
    Q_OBJECT
public:
    PingIp();
    ~PingIp() override;
};

#endif // PINGIP_H
