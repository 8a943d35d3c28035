#ifndef ZSTOPPOINT_H
#define ZSTOPPOINT_H

#include "tolvarnotecore_global.h"

// Test seam for multi-step writes: a named step of such a write calls
// reach() with its name. When the environment variable TOLVARNOTE_STOP_AT
// holds that name, the process ends there and then, as a kill would end it
// (no destructor, no flush, exit code ExitCode); otherwise nothing happens.
class TOLVARNOTECORE_EXPORT ZStopPoint
{
public:
    static constexpr int ExitCode = 86;
    static void reach(const char* step);
};

#endif
