#include "zstoppoint.h"

#include <QByteArray>

#include <unistd.h>

void ZStopPoint::reach(const char* step)
{
    // Read once: the seam costs a comparison of an empty text otherwise.
    static const QByteArray stopAt = qgetenv("TOLVARNOTE_STOP_AT");
    if (!stopAt.isEmpty() && stopAt == step)
        ::_exit(ExitCode);
}
