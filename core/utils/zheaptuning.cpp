/*
 * Raises glibc's trim and mmap thresholds with mallopt, which gives 1 on success; true needs both
 * to be accepted.
 */
#include "zheaptuning.h"

#include "zlog.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool ZHeapTuning::keepFreedHeap()
{
#if defined(__GLIBC__)
    const bool trim = mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024) == 1;
    if (!trim || !mmap)
        ZLOG_WARN() << "heap settings refused";
    return trim && mmap;
#else
    return false;
#endif
}
