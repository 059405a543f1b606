/*
 * Turns the host enumeration's addresses and port names into comma-terminated lists, and emits
 * each list when it is new and not empty. The enumeration is the system's by default and may be
 * replaced. getIp and getSp each compare against their own last emitted text, so ticks while the
 * host is unchanged send nothing.
 */
#include "getipsp.h"

#include <QRegularExpression>

#include "systemhostenumeration.h"

GetIpSp::GetIpSp(QObject *parent)
    : QObject(parent)
    , m_enumeration(new SystemHostEnumeration)
{
}

GetIpSp::~GetIpSp() = default;

void GetIpSp::setEnumeration(QSharedPointer<HostEnumeration> enumeration)
{
    m_enumeration = enumeration;
}

QString GetIpSp::hostIpListText(const QStringList &addressTexts)
{
    // Searched, not anchored: any text holding a dotted IPv4 part passes.
    static const QRegularExpression ipv4(QStringLiteral(
        "((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-4]|[01]?\\d\\d?)"));
    QString list;
    for (const QString &text : addressTexts) {
        if (text == QLatin1String("127.0.0.1") || !ipv4.match(text).hasMatch())
            continue;
        list += text + QLatin1Char(',');
    }
    return list;
}

QString GetIpSp::comNameListText(const QStringList &portNames)
{
    QString list;
    for (const QString &name : portNames)
        list += name + QLatin1Char(',');
    return list;
}

void GetIpSp::getIp()
{
    const QString list = hostIpListText(m_enumeration->addressTexts());
    // An empty list never replaces the last one: the interface keeps its entries.
    if (list.isEmpty() || list == lastHostIpList)
        return;
    lastHostIpList = list;
    emit ipChanged(list);
}

void GetIpSp::getSp()
{
    const QString list = comNameListText(m_enumeration->usablePortNames());
    // As in getIp, an empty port list leaves the last one in place.
    if (list.isEmpty() || list == lastComNames)
        return;
    lastComNames = list;
    emit spChanged(list);
}
