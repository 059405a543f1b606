#ifndef TIMERCTRL_H
#define TIMERCTRL_H

#include <QObject>

class TimerCtrl : public QObject
{
    Q_OBJECT
public:
    explicit TimerCtrl(QObject *parent = nullptr);
    ~TimerCtrl() override;
};

#endif // TIMERCTRL_H
