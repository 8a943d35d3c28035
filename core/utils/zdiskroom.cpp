/*
 * Counts a disk as full when it is readable and has under 1 MiB available.
 */
#include "zdiskroom.h"

#include <QStorageInfo>

bool ZDiskRoom::isFull(const QString& path)
{
    const qint64 kNoRoom = 1024 * 1024;
    const QStorageInfo disk(path);
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNoRoom;
}
