/*
 * Keeps, per device, a list of read-back request copies in the order they were sent, and removes
 * copies from the front once they have waited longer than the lateness. requestSent prunes every
 * device before it appends a copy. replyArrived takes the oldest copy that still awaits a reply,
 * and the other queries expire copies before they answer.
 */
#include "readbackledger.h"

#include <algorithm>

namespace {
// A device's copies awaiting replies are few (three per request, a few
// requests); a bound keeps a device that never answers from growing it.
constexpr int MaxCopiesPerDevice = 64;
}

ReadBackLedger::ReadBackLedger(qint64 latenessMs)
    : latenessMs(latenessMs)
{
}

void ReadBackLedger::expire(Device &d, qint64 atMs) const
{
    int gone = 0;
    while (gone < d.copies.size()) {
        // The wait runs from the later of the send time and the last reply. With a lateness of
        // 1000, a copy sent at 0 and a reply at 800, the copy still awaits at 1700.
        const qint64 since = std::max(d.copies.at(gone).sentAtMs, d.lastReplyAtMs);
        if (atMs - since <= latenessMs)
            break;
        ++gone;
    }
    d.copies.remove(0, gone);
}

void ReadBackLedger::prune(qint64 atMs)
{
    for (auto it = devices.begin(); it != devices.end();) {
        expire(it.value(), atMs);
        if (it.value().copies.isEmpty())
            it = devices.erase(it);
        else
            ++it;
    }
}

void ReadBackLedger::requestSent(const QString &device, quint32 request, qint64 atMs)
{
    prune(atMs);
    Device &d = devices[device];
    if (d.copies.size() >= MaxCopiesPerDevice)
        d.copies.removeFirst();
    d.copies.append({request, atMs});
}

ReadBackLedger::Reply ReadBackLedger::replyArrived(const QString &device, quint32 request, qint64 atMs)
{
    auto it = devices.find(device);
    if (it == devices.end())
        return Reply::Unasked;
    Device &d = it.value();
    expire(d, atMs);
    // This is set before the emptiness check, but the erase below discards it.
    d.lastReplyAtMs = atMs;
    if (d.copies.isEmpty()) {
        devices.erase(it);
        return Reply::Unasked;
    }
    const quint32 answered = d.copies.first().request;
    d.copies.removeFirst();
    // NoRequest never matches, so a reply with no waiting request counts as Earlier.
    return request != NoRequest && answered == request ? Reply::Own : Reply::Earlier;
}

bool ReadBackLedger::earlierAwaited(const QString &device, quint32 request, qint64 atMs)
{
    auto it = devices.find(device);
    if (it == devices.end())
        return false;
    expire(it.value(), atMs);
    const QVector<Copy> &copies = it.value().copies;
    return std::any_of(copies.cbegin(), copies.cend(), [request](const Copy &c) { return c.request != request; });
}

int ReadBackLedger::awaited(const QString &device, qint64 atMs)
{
    auto it = devices.find(device);
    if (it == devices.end())
        return 0;
    expire(it.value(), atMs);
    return it.value().copies.size();
}
