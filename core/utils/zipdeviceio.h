#ifndef ZIPDEVICEIO_H
#define ZIPDEVICEIO_H

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <QtGlobal>

class QIODevice;

// minizip never touches a file itself here: its I/O table is filled with
// functions that work on a Qt device (in practice the QBuffer over an
// archive's in-memory image).
namespace kavlo {

void fillDeviceFileFunctions(zlib_filefunc_def* table, QIODevice* device);
unzFile unzOpenDevice(QIODevice* device);
zipFile zipOpenDevice(QIODevice* device, int appendStatus);
// How many reads the zip library made through these functions so far, in
// this process.
qint64 deviceReadCount();

} // namespace kavlo

#endif
