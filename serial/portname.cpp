#include "portname.h"

#include <QRegularExpression>

namespace {

QString &deviceFolder()
{
    static QString folder = QStringLiteral("/dev");
    return folder;
}

QString acceptComNumber(const QString &com)
{
    const QString name = com.toUpper();
    // The search is anchored only at the end, so a prefix is allowed (XCOM12);
    // a prefix that holds a path or drive would open something else than a port.
    static const QRegularExpression comRx(QStringLiteral("COM([1-9][0-9]{0,2})$"));
    if (!comRx.match(name).hasMatch())
        return QString();
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char(':')))
        return QString();
    return name;
}

QString acceptDeviceNode(const QString &com)
{
    // Families of serial device nodes; a letter after "tty" keeps out the
    // virtual consoles (tty1) and the controlling terminal (tty). Letters and
    // digits only, so no separator, dot or space can turn the name into a path.
    static const QRegularExpression nodeRx(QStringLiteral(
        "\\A(?:tty[A-Za-z]+|rfcomm|ircomm|tnt)[0-9]{1,3}\\z"));
    return nodeRx.match(com).hasMatch() ? com : QString();
}

} // namespace

PortNameRule nativePortNameRule()
{
#ifdef Q_OS_WIN
    return PortNameRule::ComNumber;
#else
    return PortNameRule::DeviceNode;
#endif
}

QString acceptedPortName(const QString &com, PortNameRule rule)
{
    return rule == PortNameRule::ComNumber ? acceptComNumber(com) : acceptDeviceNode(com);
}

QString portLocation(const QString &acceptedName, PortNameRule rule)
{
    if (rule == PortNameRule::ComNumber)
        return acceptedName;
    return deviceFolder() + QLatin1Char('/') + acceptedName;
}

QString portDeviceFolder()
{
    return deviceFolder();
}

void setPortDeviceFolder(const QString &folder)
{
    deviceFolder() = folder;
}
