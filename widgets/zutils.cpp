#include "zutils.h"

#include "zcolorlist.h"

namespace {
QStringList& colourCache()
{
    static QStringList cache;
    return cache;
}
}

ZUtils::ZUtils()
{
}

QStringList ZUtils::listAllColor()
{
    QStringList& cache = colourCache();
    if (cache.size() <= 9) {
        for (int i = 0; i < gColorListSize; ++i)
            cache.append(gColorList[i]);
    }
    return cache;
}
