/*
 * Builds the network configuration command as hex text from its parts, and reads the access code
 * from settings, falling back to the default when the stored one is not six digits.
 */
#include "netconfig.h"

#include <QSettings>
#include <QStringList>

#include "hextext.h"

const char *const defaultAccessCode = "000000";

QString gatewayOf(const QString &hostIp)
{
    QStringList parts = hostIp.split(QLatin1Char('.'));
    parts.last() = QStringLiteral("1");
    return parts.join(QLatin1Char('.'));
}

QString netConfigCommandText(const QString &devMac, const QString &accessCode,
                             const QString &hostIp, int hostPort,
                             const QString &devIp, int devPort)
{
    QString access;
    for (const QChar c : accessCode)
        access += byteToHex(c.unicode());
    return devMac + access
            + ipToHex(hostIp) + portToHex(hostPort)
            + ipToHex(devIp) + portToHex(devPort)
            + ipToHex(gatewayOf(hostIp))
            + QStringLiteral("0000c2010300000000ffffff");
}

QString netConfigAccessCode(const QSettings &settings)
{
    const QString code = settings.value(QStringLiteral("network/accessCode"),
                                        QString::fromLatin1(defaultAccessCode)).toString();
    // The length is checked first, then each character, so 12a456 and 12345 both give the default.
    bool digits = code.size() == 6;
    for (const QChar c : code)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digits ? code : QString::fromLatin1(defaultAccessCode);
}

QString netConfigAccessCode()
{
    return netConfigAccessCode(QSettings());
}
