#ifndef SPCONTROL_H
#define SPCONTROL_H

#include <QObject>

class SpControl : public QObject
{
    Q_OBJECT
public:
    explicit SpControl(QObject *parent = nullptr);
    ~SpControl() override;
};

#endif // SPCONTROL_H
