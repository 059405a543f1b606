#ifndef READBACKLEDGER_H
#define READBACKLEDGER_H

#include <QHash>
#include <QString>
#include <QVector>

// A read-back reply names neither its scene nor its request, so a reply can
// be matched to a request only by counting. The ledger keeps, per device,
// the copies of read-back requests that went out and have no answer yet,
// oldest first, and takes each reply from that device as the answer to the
// oldest of them.
//
// A copy still awaits its answer until the link's longest lateness has
// passed since it left, or since the device last answered when that came
// later: a device that works through its requests one at a time goes on
// answering old ones as long as it answers at all. Once that time is over
// the copy is taken as never to be answered.
//
// A request may take a reply only when none of an earlier request's copies
// still awaits one: anything else might be that earlier answer arriving
// late. Pure bookkeeping: times are passed in, in milliseconds on any one
// monotonic clock.
class ReadBackLedger
{
public:
    enum class Reply {
        Own,      // answers the asking request: no earlier copy awaits a reply
        Earlier,  // may answer an earlier request's copy, which it is counted for
        Unasked,  // no copy awaits a reply
    };

    explicit ReadBackLedger(qint64 latenessMs);

    qint64 lateness() const { return latenessMs; }

    // One copy of read-back request `request` left for `device` at atMs.
    // Request numbers grow with each new request of the link.
    void requestSent(const QString &device, quint32 request, qint64 atMs);

    // A valid read-back reply of `device` arrived at atMs while request
    // `request` waits for it; pass NoRequest when none does. The reply is
    // counted against the oldest copy that still awaits one.
    Reply replyArrived(const QString &device, quint32 request, qint64 atMs);

    // Whether a copy of a request other than `request` may still be
    // answered by `device` at atMs.
    bool earlierAwaited(const QString &device, quint32 request, qint64 atMs);

    // The copies of `device` that await a reply at atMs.
    int awaited(const QString &device, qint64 atMs);

    static constexpr quint32 NoRequest = 0;

private:
    struct Copy {
        quint32 request;
        qint64 sentAtMs;
    };
    struct Device {
        QVector<Copy> copies;   // oldest first
        qint64 lastReplyAtMs = -1;
    };

    void expire(Device &d, qint64 atMs) const;
    void prune(qint64 atMs);

    qint64 latenessMs;
    QHash<QString, Device> devices;
};

#endif // READBACKLEDGER_H
