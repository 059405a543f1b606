#ifndef PORTNAME_H
#define PORTNAME_H

#include <QString>

// Which names a serial port may be opened by.
//  ComNumber:  Windows names; upper-cased, accepted when they end in COM1 to COM999.
//  DeviceNode: bare names of serial device nodes as the port list shows them
//              (ttyS0, ttyUSB0, ttyACM0, rfcomm0, ...), opened below the device folder.
enum class PortNameRule { ComNumber, DeviceNode };

// The rule of the system the program runs on.
PortNameRule nativePortNameRule();

// Returns the accepted form of com (the name that is opened and logged), or an
// empty text when the rule refuses it. A refused name never reaches a port.
QString acceptedPortName(const QString &com, PortNameRule rule = nativePortNameRule());

// Where an accepted name is opened: the name itself for ComNumber, the device
// folder joined with the name for DeviceNode.
QString portLocation(const QString &acceptedName, PortNameRule rule = nativePortNameRule());

// The folder that DeviceNode names live in, "/dev" unless a test points it at a
// folder of its own (pseudo-terminal links are never in /dev under a tty name).
QString portDeviceFolder();
void setPortDeviceFolder(const QString &folder);

#endif // PORTNAME_H
