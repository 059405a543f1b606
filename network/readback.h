#ifndef READBACK_H
#define READBACK_H

#include <QObject>

// Read-back task: asks a device for one stored scene layout.
class Readback : public QObject
{
    Q_OBJECT
public:
    Readback();
    ~Readback() override;
};

#endif // READBACK_H
