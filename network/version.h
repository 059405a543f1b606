#ifndef VERSION_H
#define VERSION_H

#include <QObject>

// Version task: asks a device for its version text.
class Version : public QObject
{
    Q_OBJECT
public:
    Version();
    ~Version() override;
};

#endif // VERSION_H
