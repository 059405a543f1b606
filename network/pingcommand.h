#ifndef PINGCOMMAND_H
#define PINGCOMMAND_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The platform's ping program: one echo request from hostIp to devIp with a
// wait of 100 ms. On Windows its own ping with -S/-n/-w; elsewhere iputils
// ping with -I/-c/-W under the C locale. Started by absolute path with an
// argument list, so no text reaches a shell.

QString pingProgram();
QStringList pingArguments(const QString &hostIp, const QString &devIp);
QProcessEnvironment pingEnvironment();

// Whether the program's standard output shows an echo reply, by the
// platform's rule.
bool pingOutputShowsReply(const QString &output);
bool windowsPingShowsReply(const QString &output);
bool iputilsPingShowsReply(const QString &output);

// True when the text is a dotted IPv4 address that reads back as itself,
// so nothing else can reach the program's command line.
bool isDottedIpv4(const QString &text);

#endif // PINGCOMMAND_H
