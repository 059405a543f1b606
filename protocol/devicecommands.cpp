#include "devicecommands.h"

#include "hextext.h"

#include <QDebug>
#include <QStringList>

namespace {

QString storeScenceCommand(int items, const QString &chx_xy, int scenceFlag)
{
    const QStringList list = chx_xy.split(QLatin1Char(','));
    QString text = QStringLiteral("a5");
    if (list.size() == items) {
        for (int k = 0; k < items; ++k)
            text += byteToHex(k + 1) + list.at(k);
    } else {
        qDebug() << "list error:" << list.size();
    }
    return text + scenceByte(scenceFlag);
}

} // namespace

QString borderCommand(int borderEn)
{
    return borderEn != 0 ? QStringLiteral("ab") : QStringLiteral("ac");
}

QString resolutionCommand(int reso)
{
    return QStringLiteral("a7") + byteToHex(reso >= 0 && reso <= 3 ? reso : 0);
}

QString playScenceCommand()
{
    return QStringLiteral("a8");
}

QString stopScenceCommand()
{
    return QStringLiteral("aa");
}

QString playTimeCommand(const QString &time)
{
    const int t = time.toInt(nullptr, 10);
    return QStringLiteral("a9") + byteToHex(qBound(1, t, 255));
}

QString scenceByte(int scenceFlag)
{
    return byteToHex(scenceFlag >= 1 && scenceFlag <= 4 ? scenceFlag : 0);
}

QString storeScenceCommand4ch(const QString &chx_xy, int scenceFlag)
{
    return storeScenceCommand(8, chx_xy, scenceFlag);
}

QString storeScenceCommand9ch(const QString &chx_xy, int scenceFlag)
{
    return storeScenceCommand(18, chx_xy, scenceFlag);
}

bool storeScenceHasWindows(const QString &cmd)
{
    // A refused list leaves the code and the scene byte alone; a list of the
    // right count adds at least its item numbers, whatever its items hold.
    return cmd.size() > 4;
}

QString readBackCommand(int scenceFlag)
{
    // The operand is the scene number in decimal, two digits.
    const int n = scenceFlag >= 0 && scenceFlag <= 99 ? scenceFlag : 0;
    return QStringLiteral("a6") + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString versionCommand()
{
    return QStringLiteral("ff");
}
