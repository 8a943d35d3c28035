#ifndef ZHEAPTUNING_H
#define ZHEAPTUNING_H

#include "tolvarnotecore_global.h"

// Process-wide tuning of the C library's heap for a program that writes many
// note archives: every archive's zlib streams allocate and free a few hundred
// kilobytes, and handing that memory back to the system after each one (and
// faulting it in again for the next) costs more than the compression itself
// on virtual machines. Called once, early, by programs (the launcher, the
// benchmarks); the library itself never changes process-wide settings.
class TOLVARNOTECORE_EXPORT ZHeapTuning
{
public:
    // Keeps up to 64 MB of freed heap for reuse and serves blocks up to 4 MB
    // from the heap. False where the C library has no such settings.
    static bool keepFreedHeap();
};

#endif // ZHEAPTUNING_H
