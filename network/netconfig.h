#ifndef NETCONFIG_H
#define NETCONFIG_H

#include <QString>

class QSettings;

// The 40-byte network configuration datagram as 80 hex digits: the MAC text
// as given, the access code, host address and port, the device's new address
// and port, the gateway (host address ending in 1) and a fixed tail.
// Addresses last field first, ports low byte first.
QString netConfigCommandText(const QString &devMac, const QString &accessCode,
                             const QString &hostIp, int hostPort,
                             const QString &devIp, int devPort);

// The host address with its last field replaced by 1.
QString gatewayOf(const QString &hostIp);

// The devices' access code for network configuration: six ASCII digits,
// kept in the application's settings under "network/accessCode". A missing
// or malformed value gives the default. Never logged.
QString netConfigAccessCode();
QString netConfigAccessCode(const QSettings &settings);
extern const char *const defaultAccessCode;

#endif // NETCONFIG_H
