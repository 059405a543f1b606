#ifndef PROCESSCPU_H
#define PROCESSCPU_H

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

// CPU time used so far by the whole test process, every thread counted, in ms.
inline qint64 processCpuMs()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME &t) {
        return ((qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; // 100 ns units
    };
    return ms(kernel) + ms(user);
#else
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
#endif
}

#endif // PROCESSCPU_H
