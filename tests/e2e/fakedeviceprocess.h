#ifndef FAKEDEVICEPROCESS_H
#define FAKEDEVICEPROCESS_H

#include <QProcess>
#include <QString>

// The fake devices as a program of their own, run in the device namespace
// that netns-pair made, on the addresses it gave that side.
class FakeDeviceProcess
{
public:
    ~FakeDeviceProcess();

    // Device address i (0 for the first) of the device namespace.
    static QString deviceAddress(int i);

    // Starts `count` devices from the first address, recording what they
    // receive into `recordFile`, and waits until they answer "ready".
    bool start(const QString &program, int count, const QString &recordFile);
    void stop();
    // How device i answers from now on (a FakeDevice mode by name and its
    // argument); true once the program has taken it.
    bool setMode(int i, const QString &mode, int arg = 0);

private:
    QProcess m_proc;
};

#endif // FAKEDEVICEPROCESS_H
