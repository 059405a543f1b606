#ifndef PROCESSCPU_H
#define PROCESSCPU_H

#include <QtGlobal>

#include <sys/resource.h>

// CPU time used so far by the whole test process, every thread counted, in ms.
inline qint64 processCpuMs()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

#endif // PROCESSCPU_H
