/*
 * Supplies the ping program, its arguments and its environment for the running platform, and reads
 * the program's output back as reply or no reply by that platform's rule. isDottedIpv4 screens an
 * address before it is passed on.
 */
#include "pingcommand.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

QString pingProgram()
{
#ifdef Q_OS_WIN
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    // A zero or too-large count from GetSystemDirectoryW means there is no usable path, so the
    // usual system folder is assumed.
    const QString system = (n > 0 && n < MAX_PATH)
            ? QString::fromWCharArray(dir, int(n))
            : QStringLiteral("C:\\Windows\\System32");
    return QDir::toNativeSeparators(QDir(system).filePath(QStringLiteral("PING.EXE")));
#else
    return QStringLiteral("/usr/bin/ping");
#endif
}

QStringList pingArguments(const QString &hostIp, const QString &devIp)
{
#ifdef Q_OS_WIN
    return {QStringLiteral("-S"), hostIp, devIp,
            QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("100")};
#else
    // -n skips name lookup, -c 1 sends one request, -W 0.1 waits 0.1 s for it and -I sets the
    // source address.
    return {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
            QStringLiteral("-W"), QStringLiteral("0.1"), QStringLiteral("-I"), hostIp, devIp};
#endif
}

QProcessEnvironment pingEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifndef Q_OS_WIN
    // The reply test reads the program's English output, and -W takes a
    // decimal point.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
#endif
    return env;
}

bool windowsPingShowsReply(const QString &output)
{
    return output.contains(QLatin1String("ms TTL="));
}

bool iputilsPingShowsReply(const QString &output)
{
    // "64 bytes from 10.0.0.5: icmp_seq=1 ttl=64 time=0.051 ms"; error
    // reports ("From ... Destination Host Unreachable") have no byte count.
    static const QRegularExpression reply(
        QStringLiteral("^\\d+ bytes from \\S+: icmp_seq=\\d+ ttl=\\d+"),
        QRegularExpression::MultilineOption);
    return reply.match(output).hasMatch();
}

bool pingOutputShowsReply(const QString &output)
{
#ifdef Q_OS_WIN
    return windowsPingShowsReply(output);
#else
    return iputilsPingShowsReply(output);
#endif
}

bool isDottedIpv4(const QString &text)
{
    QHostAddress address;
    // Parsing alone is not enough: the address's own text must equal the input, so anything
    // written differently is refused.
    return address.setAddress(text)
            && address.protocol() == QAbstractSocket::IPv4Protocol
            && address.toString() == text;
}
